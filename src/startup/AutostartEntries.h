#pragma once

#include "platform/PathError.h"

#include <QByteArray>
#include <QUrl>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The login items over XDG autostart: the desktop entries of the system's autostart folders
// with the user's own overriding them by file id, in the order of their file ids. Every
// function returns what failed and where (the errno, or ESTALE for an item or folder that is no
// longer the one listed, EILSEQ for a path no desktop entry can hold, and
// `autostartFolderRefused`) and never shows anything to the user. Changes are made only in the
// user's own autostart folder.

namespace platform {
class StandardFolders;
}

// A change refused because the user's autostart folder is a system folder or another user's,
// met at that folder. The kernel's own word for a change the owner alone may make.
constexpr int autostartFolderRefused = EPERM;

// One login item as handed upwards: the file it opens and whether it starts hidden, with
// the autostart file it came from so that a removal hits exactly that file.
struct LoginItem {
    QUrl url;
    bool hidden = false;

    std::string fileName; // in `folder`
    std::string folder;   // the autostart folder the effective entry lies in
    bool system = false;  // `folder` is a system folder
    // A user entry whose file id a system folder has too: deleting it would switch the
    // system's entry back on.
    bool overridesSystem = false;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    // The entry itself, not what a link points to: an inode number can be reused, so a
    // digest of the file's text (or the link's target) tells a rewritten entry apart.
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;
    QByteArray signature;
};

// Where autostart entries lie, most important first, and where a TryExec program's name is
// looked for.
struct AutostartFolders {
    std::string user;                  // $XDG_CONFIG_HOME/autostart, ~/.config/autostart
    std::vector<std::string> system;   // $XDG_CONFIG_DIRS/autostart, /etc/xdg/autostart
    std::vector<std::string> programs; // $PATH
    static AutostartFolders of(const platform::StandardFolders &folders);
};

// Lists the login items that start in this desktop. `items` must come in empty; it is set
// exactly on success. A missing folder is an empty one; an entry that is off (Hidden=true,
// X-GNOME-Autostart-enabled=false, left out of this desktop by OnlyShowIn or NotShowIn, or
// whose TryExec program is missing) or one that is not a well-formed desktop entry is
// skipped with a log line.
platform::PathError copyAutostartItems(const AutostartFolders &folders, std::optional<std::vector<LoginItem>> &items);
// Appends the file of a file URL as a login item; ENOENT and no entry when it does not exist.
platform::PathError addAutostartUrlAtEnd(const AutostartFolders &folders, const QUrl &item, bool hideIt);
// The same for a path: an application entry is copied, an executable started, any other
// file opened with its default application. A new autostart file is written; none is ever
// overwritten.
platform::PathError addAutostartPathAtEnd(const AutostartFolders &folders, const std::string &path, bool hideIt);
// Removes the login item at that position of a fresh listing.
platform::PathError removeAutostartItemAt(const AutostartFolders &folders, int64_t index);
// Switches off an item that a listing gave, as long as the folder and the file are still the
// ones that were listed. A user's own entry is deleted (a link, never what it points to); an
// item of the system, or a user entry overriding one, gets a user entry that is the same
// entry with Hidden=true, written whole or not at all.
platform::PathError removeAutostartItem(const AutostartFolders &folders, const LoginItem &item);

// The file URL under which a path is listed: a directory's ends in "/".
QUrl autostartFileUrl(const std::string &path);
// The path a login item's URL names, also in the old form with the host "localhost".
std::string autostartPath(const QUrl &url);
