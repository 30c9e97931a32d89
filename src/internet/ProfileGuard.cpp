/*
 * Decides whether a folder may serve as a browser profile. It must lie strictly below the home, be
 * reached through the home's RemovalRoot without a link, be a directory, and not be one of the
 * folders other programs share. The shared folders are compiled by sharedFolders and identified by
 * device and inode once, when the guard is built.
 */
#include "internet/ProfileGuard.h"

#include "platform/RegularFile.h"

#include <QObject>

#include <cerrno>
#include <sys/stat.h>

// Shared folders are looked up with stat, which follows links, so a shared folder reached through
// a link is caught by its target. A folder that does not exist now is not recorded.
ProfileGuard::ProfileGuard(const std::string &home, const std::vector<std::string> &shared)
    : home_(home), root_(platform::RemovalRoot::open(home))
{
    for (const std::string &folder : shared) {
        struct stat st {};
        if (stat(folder.c_str(), &st) == 0)
            shared_.insert({st.st_dev, st.st_ino});
    }
    // The home itself counts as shared whenever its root could be opened.
    if (root_)
        shared_.insert({root_->device, root_->inode});
}

ProfileGuard::Check ProfileGuard::check(const std::string &folder) const
{
    const auto refused = [&folder](const QString &why) {
        return Check{Verdict::Refused, {0, folder, why.toStdString()}};
    };
    // At least one character must follow the separating slash. With home "/h", "/h/p" is below,
    // while "/hx/p" is not.
    const bool below =
        folder.size() > home_.size() + 1 && folder.compare(0, home_.size(), home_) == 0 && folder[home_.size()] == '/';
    if (folder == home_ || folder == home_ + "/")
        return refused(QObject::tr("it is your home folder"));
    if (!below || !root_)
        return refused(QObject::tr("it lies outside your home folder"));
    struct stat st {};
    const platform::PathError error = platform::lookBelow(*root_, folder, st);
    // A folder that is absent is reported as Missing rather than refused, so callers skip it
    // silently.
    if (error.error == ENOENT)
        return {Verdict::Missing, {}};
    if (error)
        return {Verdict::Refused, error};
    if (S_ISLNK(st.st_mode))
        return refused(QObject::tr("it is reached through a link"));
    // An item that exists but is not a directory is treated as Missing.
    if (!S_ISDIR(st.st_mode))
        return {Verdict::Missing, {}};
    // Matching by device and inode also catches another spelling of a shared folder.
    if (shared_.contains({st.st_dev, st.st_ino}))
        return refused(QObject::tr("it is a folder you share with other programs"));
    return {Verdict::Usable, {}};
}

std::vector<std::string> ProfileGuard::sharedFolders(const std::string &home, const std::string &configHome,
                                                     const std::string &cacheHome, const std::string &dataHome,
                                                     const std::string &stateHome)
{
    std::vector<std::string> folders{configHome, cacheHome, dataHome, stateHome, home + "/.local"};
    for (const char *name : {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates", "Videos"})
        folders.push_back(home + "/" + name);
    // XDG_DOCUMENTS_DIR="$HOME/Dokumente" and the like, one a line.
    const auto text = platform::readRegularFile(configHome + "/user-dirs.dirs", 1 << 16, platform::LastLink::Follow);
    for (const QByteArray &raw : text.value_or(QByteArray()).split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype equals = line.indexOf("_DIR=\"");
        if (!line.startsWith("XDG_") || equals < 0 || !line.endsWith('"'))
            continue;
        // The value is taken from after `_DIR="` up to the closing quote. For
        // XDG_DOCUMENTS_DIR="$HOME/Docs" this gives "$HOME/Docs", which becomes home + "/Docs". A
        // value that still does not start with '/' is dropped.
        std::string value = line.mid(equals + 6, line.size() - equals - 7).toStdString();
        if (value.starts_with("$HOME"))
            value = home + value.substr(5);
        if (value.starts_with('/'))
            folders.push_back(value);
    }
    return folders;
}
