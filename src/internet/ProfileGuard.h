#pragma once

#include "platform/ItemRemover.h"
#include "platform/PathError.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Whether a browser profile folder may be cleaned: it must be a real folder strictly below
// the user's home, reached without a link, and neither the home itself nor one of the folders
// the user and other programs share (Documents, Downloads, the XDG config, cache and data
// folders, …). A profile list may name any folder; only these checks make it the browser's.
class ProfileGuard {
public:
    // `shared` are the shared folders; each is compared by what it is (device and inode), a
    // link among them counting as the folder it leads to.
    ProfileGuard(const std::string &home, const std::vector<std::string> &shared);

    enum class Verdict { Usable, Missing, Refused };
    struct Check {
        Verdict verdict = Verdict::Missing;
        // Why a folder is refused: the errno and path at which looking below the home stopped,
        // else the folder and the guard's own words.
        platform::PathError refusal;
    };
    Check check(const std::string &folder) const;

    // The user's shared folders: the XDG user folders of `configHome`/user-dirs.dirs and their
    // usual names, and the XDG base folders.
    static std::vector<std::string> sharedFolders(const std::string &home, const std::string &configHome,
                                                  const std::string &cacheHome, const std::string &dataHome,
                                                  const std::string &stateHome);

private:
    std::string home_;
    std::optional<platform::RemovalRoot> root_;
    std::set<std::pair<dev_t, ino_t>> shared_;
};
