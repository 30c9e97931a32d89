#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace platform {

// Removes a file, a link or a whole folder permanently without ever following a link below
// it: a link is removed as a link, and a folder of another file system inside is not entered.
// Plain POSIX, so that the administrator's helper program can use it without Qt.
class TreeRemover {
public:
    enum class Parents {
        Resolve,     // the parent folders are found as for any path (the user's own removals)
        NeverFollow, // a link among them fails the removal (with the administrator right)
    };

    explicit TreeRemover(Parents parents) : parents_(parents) {}

    // Folders of our own inside the item get their owner rights back where missing rights
    // are what keeps their entries from being removed. `onFailure` gets the errno of a
    // change that failed.
    void makeOwnFoldersDeletable(std::function<void(int error)> onFailure);

    // 0 when the item is gone (also when it was never there), else an errno value. A
    // relative path, "/", or a path with "." or ".." parts is refused with EINVAL.
    int remove(const std::string &path) const;

private:
    int removeEntry(int parent, const char *name, dev_t device) const;
    int emptyFolder(int parent, const char *name, dev_t device) const;
    int openFolder(int parent, const char *name) const;

    Parents parents_;
    bool fixOwnFolders_ = false;
    std::function<void(int)> onFixFailure_;
};

} // namespace platform
