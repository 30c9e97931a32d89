#include "internet/KindRules.h"

#include "internet/BrowserFiles.h"
#include "internet/BrowserDatabase.h"
#include "shared/CommonUtilities.h"
#include "platform/DisplayPath.h"
#include "platform/Fd.h"
#include "platform/Log.h"
#include "platform/NoFollowParent.h"
#include "platform/PropertyList.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"

#include <QFile>
#include <QVariantMap>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Count = int32_t (BrowserDatabase::*)(const std::string &) const;
using Empty = bool (BrowserDatabase::*)(const std::string &) const;

const QString zeroBytes = "0 byte";
const QString zeroItems = "0 Item";

KindTarget bytes(std::vector<std::string> paths, bool removes = true)
{
    KindTarget target;
    target.measure = KindTarget::Measure::Bytes;
    target.paths = std::move(paths);
    target.removesPaths = removes;
    target.emptiedText = zeroBytes;
    return target;
}

KindTarget rows(const std::string &database, Count count, Empty empty)
{
    KindTarget target;
    target.measure = KindTarget::Measure::Rows;
    target.database = database;
    target.count = count;
    target.empty = empty;
    target.emptiedText = zeroItems;
    return target;
}

std::string bytesOf(const QString &text) { return QFile::encodeName(text).toStdString(); }

// Clears the immutable flag of the item itself: its parents are walked without following
// links and a link at its own name is left alone.
void clearImmutable(const std::string &path)
{
    std::string name;
    platform::Fd parent(platform::openParentNoFollow(path, name));
    if (!parent.ok())
        return;
    // Only files and folders are opened: opening a device or a pipe can have effects of its own.
    struct stat st {};
    if (fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return;
    platform::Fd item(openat(parent.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!item.ok())
        return;
    struct stat opened {};
    if (fstat(item.get(), &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev)
        return;
    int flags = 0;
    if (ioctl(item.get(), FS_IOC_GETFLAGS, &flags) != 0 || !(flags & FS_IMMUTABLE_FL))
        return;
    flags &= ~FS_IMMUTABLE_FL;
    if (ioctl(item.get(), FS_IOC_SETFLAGS, &flags) != 0)
        platform::log(QString("Cannot clear the immutable flag of %1: %2")
                          .arg(platform::displayPath(path), QString::fromUtf8(std::strerror(errno))));
}

} // namespace

KindRules::Home KindRules::Home::current()
{
    const auto &roots = platform::services().folders->roots();
    // A home outside the users folder (root's, say) still holds the user's browsers.
    const std::string ownName = '/' + roots.userName;
    const bool homeNamedAfterUser = roots.home.size() > ownName.size() && BrowserFiles::endsWith(roots.home, ownName);
    const std::string users = homeNamedAfterUser ? roots.home.substr(0, roots.home.size() - ownName.size()) : roots.usersFolder;
    return {users, QString::fromStdString(roots.userName)};
}

std::string KindRules::Home::userHome() const { return usersFolder + '/' + bytesOf(userName); }

std::string KindRules::Home::resolve(const QString &format) const
{
    // Text replacement only: the format is never read as a format string.
    std::string path = bytesOf(QString(format).replace("%@", userName));
    static const std::string users = "/home/";
    if (path.compare(0, users.size(), users) == 0)
        path = usersFolder + path.substr(users.size() - 1);
    return path;
}

KindRules::KindRules(Home home) : home_(std::move(home)) {}

QString KindRules::itemsText(int64_t count, bool plural)
{
    return count == 0 && !plural ? zeroItems : QString("%1 Items").arg(count);
}

KindTarget KindRules::target(const QString &browserName, const QString &kind, const QString &format) const
{
    const std::string p = home_.resolve(format);
    if (browserName.contains("Google Chrome"))
        return chrome(kind, p);
    if (browserName.contains("Firefox"))
        return firefox(kind, p);
    if (browserName.contains("Opera"))
        return opera(kind, p);
    if (browserName.contains("Safari"))
        return safari(kind, p);
    return {};
}

KindTarget KindRules::chrome(const QString &kind, const std::string &p) const
{
    if (kind == "Session")
        return bytes(BrowserFiles::entriesContaining(p, "Session"));
    if (kind == "Save Password")
        return rows(p, &BrowserDatabase::getGooglePasswordItems, &BrowserDatabase::toDeletePasswordWith);
    if (kind == "Download History")
        return rows(p, &BrowserDatabase::getGoogleDownloadItems, &BrowserDatabase::toDeleteDownloadWith);
    if (kind == "Browsing History")
        return rows(p, &BrowserDatabase::getGoogleHistoryItems, &BrowserDatabase::toDeleteHistoryWith);
    if (kind == "Cookies")
        return rows(p, &BrowserDatabase::getGoogleCookiesItems, &BrowserDatabase::toDeleteGoogleCookiesWith);
    return bytes({p});
}

KindTarget KindRules::firefox(const QString &kind, const std::string &p) const
{
    const bool known = kind == "Caches" || kind == "Cookies" || kind == "Browsing History" ||
                       kind == "Download History" || kind == "Save Password" || kind == "Session";
    if (!known)
        return {};
    const std::string profile = BrowserFiles::getDefaultWithPath(p);
    // Without a profile there is nothing of Firefox's to size or clean (and no path to build
    // from an empty profile, which would name files at "/").
    if (profile.empty()) {
        KindTarget none = bytes({});
        if (kind != "Caches" && kind != "Cookies" && kind != "Session")
            none.emptiedText = zeroItems;
        return none;
    }
    if (kind == "Caches")
        return bytes(BrowserFiles::entriesContaining(profile, "cache"));
    if (kind == "Cookies")
        return bytes({profile + "/cookies.sqlite"});
    if (kind == "Session")
        return bytes({profile + "/sessionstore.js"});
    KindTarget places = bytes({profile + "/places.sqlite"}, false);
    places.database = profile + "/places.sqlite";
    places.emptiedText = zeroItems;
    places.empty = kind == "Browsing History" ? &BrowserDatabase::firefoxDeleteHistoryWith
                   : kind == "Download History" ? &BrowserDatabase::firefoxDeleteDownloadWith
                                                : &BrowserDatabase::firefoxDeletePasswordWith;
    return places;
}

KindTarget KindRules::opera(const QString &kind, const std::string &p) const
{
    if (kind == "Session")
        return bytes(BrowserFiles::entriesContaining(p, "Session"));
    if (kind == "Browsing History")
        return rows(p, &BrowserDatabase::getOperaHistoryItems, &BrowserDatabase::operaDeleteHistoryWith);
    if (kind == "Download History")
        return rows(p, &BrowserDatabase::getOperaDownloadItems, &BrowserDatabase::operaDeleteDownloadWith);
    if (kind == "Save Password")
        return rows(p, &BrowserDatabase::getOperaPasswordItems, &BrowserDatabase::operaDeletePasswordWith);
    if (kind == "Cookies" || kind == "Caches")
        return bytes({p});
    return {};
}

KindTarget KindRules::safari(const QString &kind, const std::string &p) const
{
    const std::string library = home_.userHome() + "/Library";
    if (kind == "Caches")
        return bytes({p + "Metadata", p + "com.apple.Safari"});
    if (kind == "Browsing History") {
        KindTarget history = rows(p, &BrowserDatabase::getSafariBrowsingHistoryItems, &BrowserDatabase::safariDeleteHistoryWith);
        history.paths = {library + "/Safari/RecentlyClosedTabs.plist"};
        history.removesPaths = true;
        return history;
    }
    if (kind == "Downloads History" || kind == "Cookies") {
        KindTarget target;
        target.measure = kind == "Cookies" ? KindTarget::Measure::FolderEntries : KindTarget::Measure::PlistEntries;
        target.paths = kind == "Cookies"
                           ? std::vector<std::string>{library + "/Safari/LocalStorage/", library + "/WebKit/LocalStorage/"}
                           : std::vector<std::string>{library + "/Safari/Downloads.plist"};
        target.removesPaths = true;
        target.plural = true;
        target.emptiedText = zeroItems;
        return target;
    }
    return bytes({p});
}

QString KindRules::measure(const KindTarget &target) const
{
    const BrowserDatabase &db = BrowserDatabase::returnToGetDB();
    int64_t value = 0;
    switch (target.measure) {
    case KindTarget::Measure::None: return {};
    case KindTarget::Measure::Bytes:
        for (const std::string &path : target.paths)
            value += BrowserFiles::fileSizeWithPath(path);
        return CommonUtilities::longlongDiskSize(value);
    case KindTarget::Measure::Rows:
        platform::logDebug("---" + platform::displayPath(target.database));
        value = (db.*target.count)(target.database);
        for (const std::string &path : target.paths)
            value += BrowserFiles::exists(path) ? 1 : 0;
        break;
    case KindTarget::Measure::PlistEntries: {
        const QString path = platform::displayPath(target.paths.front());
        value = platform::PropertyList::read(path).toMap().value("DownloadHistory").toList().size();
        break;
    }
    case KindTarget::Measure::FolderEntries:
        for (const std::string &path : target.paths)
            value += static_cast<int64_t>(BrowserFiles::getAllFileWithPath(path).value_or(std::vector<std::string>{}).size());
        break;
    }
    return itemsText(value, target.plural);
}

void KindRules::see(KindTarget &target, std::shared_ptr<const platform::RemovalRoot> root) const
{
    target.root = std::move(root);
    target.seen.clear();
    target.unreachable = false;
    if (!target.removesPaths)
        return;
    if (!target.root) {
        target.unreachable = !target.paths.empty();
        return;
    }
    for (const std::string &path : target.paths) {
        // A database goes with the files SQLite keeps beside it.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            const std::string item = path + suffix;
            struct stat st {};
            const int error = platform::lookBelow(*target.root, item, st);
            if (error == 0)
                target.seen.push_back({item, {st.st_dev, st.st_ino, std::nullopt}});
            else if (error != ENOENT)
                target.unreachable = true;
            if (error != 0 || !S_ISREG(st.st_mode))
                break;
        }
    }
}

bool KindRules::clean(const KindTarget &target) const
{
    bool done = true;
    if (target.empty && BrowserFiles::exists(target.database)) {
        platform::logDebug("---" + platform::displayPath(target.database));
        done = (BrowserDatabase::returnToGetDB().*target.empty)(target.database);
    }
    if (!target.removesPaths)
        return done;
    if (target.unreachable) {
        done = false;
        platform::log("Browser data outside the home folder, or reached through a link, is left alone.");
    }
    platform::ItemRemover remover;
    for (const KindTarget::Item &item : target.seen) {
        platform::logDebug("---" + platform::displayPath(item.path));
        clearImmutable(item.path);
        const int error = remover.remove(*target.root, item.path, item.identity);
        if (error != 0) {
            done = false;
            platform::log(QString("Cannot remove %1: %2")
                              .arg(platform::displayPath(item.path), QString::fromUtf8(std::strerror(error))));
        }
    }
    return done;
}
