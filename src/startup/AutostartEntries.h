#pragma once

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The user's login items over XDG autostart: the desktop entries in
// $XDG_CONFIG_HOME/autostart, in the order of their file names. Every function returns a
// status (0 = success; -43 file not found, -54 no permission, -36 other I/O error, -1728 no
// such item, -4960 an item that cannot be made) and never shows anything to the user.

using OSStatus = int32_t;

// One login item as handed upwards: the file it opens and whether it starts hidden, with
// the autostart file it came from so that a removal hits exactly that file.
struct LoginItem {
    QUrl URL;
    bool Hidden = false;

    std::string fileName; // in the autostart folder
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    // The entry itself, not what a link points to: an inode number can be reused, so a
    // digest of the file's text (or the link's target) tells a rewritten entry apart.
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;
    QByteArray signature;
};

// Lists the login items. `items` must come in empty; it is set exactly on success.
// A missing autostart folder is an empty list; an entry with Hidden=true (deleted) or one
// that is not a well-formed desktop entry is skipped with a log line.
OSStatus LIAECopyLoginItems(std::optional<std::vector<LoginItem>> &items);
// Appends the file of a file URL as a login item; -43 and no entry when it does not exist.
OSStatus LIAEAddURLAtEnd(const QUrl &item, bool hideIt);
// The same for a path: an application entry is copied, an executable started, any other
// file opened with its default application. A new autostart file is written; none is ever
// overwritten.
OSStatus LIAEAddRefAtEnd(const std::string &path, bool hideIt);
// Removes the login item at that position of a fresh listing.
OSStatus LIAERemove(int64_t index);
// Removes the autostart file of an item that a listing gave, as long as the folder and the
// file are still the ones that were listed; a link is removed, never what it points to.
OSStatus LIAERemoveItem(const LoginItem &item);

// The file URL under which a path is listed: a directory's ends in "/".
QUrl LIAEFileURL(const std::string &path);
// The path a login item's URL names, also in the old form with the host "localhost".
std::string LIAEPath(const QUrl &url);
// $XDG_CONFIG_HOME/autostart (~/.config/autostart when it is not set).
std::string LIAEAutostartFolder();
