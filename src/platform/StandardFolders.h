#pragma once

#include "platform/ItemRemover.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// A trash folder that passed the trash rules, with who it was when they were checked: the
// folder listed later must still be this one.
struct TrashFolder {
    std::string path;
    RemovalRoot root;
};

// Where the standard folders of the user, local and network domains are on this machine.
// The user's Caches, Application Support and Downloads are the XDG folders; every other
// folder keeps its shape below the home folder or the system root. Paths are byte strings.
class StandardFolders {
public:
    enum class Kind { Library, Caches, ApplicationSupport, Applications, DeveloperApplications, Downloads };
    enum Domain : unsigned { UserDomain = 1, LocalDomain = 2, NetworkDomain = 4 };

    // Every root the lookup hangs from; tests point them into a temporary folder.
    struct Roots {
        std::string home;
        std::string cacheHome;                        // $XDG_CACHE_HOME
        std::string dataHome;                         // $XDG_DATA_HOME
        std::vector<std::string> dataDirs;            // $XDG_DATA_DIRS
        std::string configHome;                       // $XDG_CONFIG_HOME
        std::string stateHome;                        // $XDG_STATE_HOME
        std::vector<std::string> configDirs;          // $XDG_CONFIG_DIRS
        std::vector<std::string> programFolders;      // $PATH
        std::string downloadDir;                      // the XDG download folder
        std::string tmpDir;                           // $TMPDIR, else /tmp
        std::string systemRoot;                       // "" on the real machine: "/Library", "/Applications"
        std::vector<std::string> externalVolumeRoots; // where removable volumes are mounted
        std::string userName;
        uid_t uid = 0;
    };

    explicit StandardFolders(Roots roots);
    // The folders of the running user, from the environment and the account database.
    static StandardFolders forCurrentUser();

    // The folders of that kind in the given domains, user before local before network.
    std::vector<std::string> search(Kind kind, unsigned domains) const;

    const Roots &roots() const { return roots_; }
    // A path below the system root ("/private/var/log" on the real machine).
    std::string systemPath(const std::string &absolute) const;
    std::string homeTrash() const;
    // The trash rules are checked by descriptor, one folder below the other from the volume
    // root or the home: each level a real folder, never a link. A trash that fails them is
    // skipped with a log line; one that is not there, silently.
    //
    // A removable volume's trash folders for this user ("<root>/.Trash/<uid>/files" and
    // "<root>/.Trash-<uid>/files"): ".Trash" with the sticky bit, ".Trash-<uid>" the user's.
    // Empty when `volumeRoot` is not a removable volume.
    std::vector<TrashFolder> volumeTrashes(const std::string &volumeRoot) const;
    // The home trash's "files".
    std::optional<TrashFolder> usableHomeTrash() const;
    // The per-application trashes "<home>/Library/Mobile Documents/<container>/.Trash".
    std::vector<TrashFolder> applicationTrashes() const;
    bool isExternalVolume(const std::string &volumeRoot) const;
    // Where Flatpak applications ("<home>/.var/app/<id>/cache") and Snaps
    // ("<home>/snap/<name>/common/.cache") keep their per-user caches.
    std::string flatpakAppsFolder() const { return roots_.home + "/.var/app"; }
    std::string snapsFolder() const { return roots_.home + "/snap"; }
    // "$TMPDIR/mozilla_<user>0", where the mail client and the browser keep the attachments and
    // downloads the user opened, when it is a real folder of the user; else empty (logged
    // when something else stands there).
    std::string mailAttachmentsFolder() const;

    // The user's name: $USER when it is a plain name, else the account database's.
    static std::string userNameFrom(const char *environment, uid_t uid);

private:
    Roots roots_;
};

} // namespace platform
