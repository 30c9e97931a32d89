#include "internet/KindRules.h"

#include "internet/BrowserDatabase.h"
#include "internet/BrowserFiles.h"
#include "internet/FirefoxProfile.h"
#include "platform/DisplayPath.h"
#include "platform/Fd.h"
#include "platform/FileMarks.h"
#include "platform/Log.h"
#include "platform/OpenBelow.h"
#include "platform/PropertyList.h"
#include "platform/PropertyListLimits.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"
#include "shared/CommonUtilities.h"

#include <QFile>
#include <QObject>
#include <QVariantMap>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Count = int32_t (BrowserDatabase::*)(const std::string &) const;
using Empty = bool (BrowserDatabase::*)(const std::string &, QString *) const;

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

KindTarget rows(std::vector<std::string> databases, Count count, Empty empty)
{
    KindTarget target;
    target.measure = KindTarget::Measure::Rows;
    target.databases = std::move(databases);
    target.count = count;
    target.empty = empty;
    target.emptiedText = zeroItems;
    return target;
}

std::string bytesOf(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

// Clears the immutable flag of the item itself: its parents are walked without following
// links and a link at its own name is left alone.
void clearImmutableAt(const std::string &path)
{
    std::string name;
    platform::Fd parent(platform::openParentNoFollow(path, name));
    if (!parent.ok())
        return;
    // Only files and folders are opened: opening a device or a pipe can have effects of its own.
    struct stat st {};
    if (fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return;
    platform::Fd item(platform::openBelow(parent.get(), name, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!item.ok())
        return;
    struct stat opened {};
    if (fstat(item.get(), &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev)
        return;
    int flags = 0;
    if (!platform::clearImmutable(item.get(), FS_IMMUTABLE_FL, flags) && errno)
        platform::log(QString("Cannot clear the immutable flag of %1: %2")
                          .arg(platform::displayPath(path), platform::errnoText(errno)));
}

} // namespace

KindRules::Home KindRules::Home::current()
{
    const auto &roots = platform::services().folders->roots();
    // A home outside the users folder (root's, say) still holds the user's browsers.
    const std::string ownName = '/' + roots.userName;
    const bool homeNamedAfterUser = roots.home.size() > ownName.size() && roots.home.ends_with(ownName);
    const std::string users =
        homeNamedAfterUser ? roots.home.substr(0, roots.home.size() - ownName.size()) : roots.usersFolder;
    return {users, QString::fromStdString(roots.userName)};
}

std::string KindRules::Home::userHome() const
{
    return usersFolder + '/' + bytesOf(userName);
}

std::string KindRules::Home::resolve(const QString &format) const
{
    // Text replacement only: the format is never read as a format string.
    std::string path = bytesOf(QString(format).replace("%@", userName));
    static const std::string users = "/home/";
    if (path.compare(0, users.size(), users) == 0)
        path = usersFolder + path.substr(users.size() - 1);
    return path;
}

KindRules::KindRules(Home home, QStringList chromiumFamily)
    : home_(std::move(home)), chromiumFamily_(std::move(chromiumFamily))
{
}

QString KindRules::itemsText(int64_t count, bool plural)
{
    return count == 0 && !plural ? zeroItems : QString("%1 Items").arg(count);
}

KindTarget KindRules::target(const QString &browserName, const QString &kind, const QStringList &formats) const
{
    std::vector<std::string> p;
    for (const QString &format : formats)
        p.push_back(home_.resolve(format));
    if (p.empty())
        return {};
    if (browserName.contains("Google Chrome"))
        return chrome(kind, p);
    if (browserName.contains("Firefox"))
        return firefox(kind, p);
    if (browserName.contains("Opera"))
        return opera(kind, p.front());
    if (browserName.contains("Safari"))
        return safari(kind, p.front());
    for (const QString &word : chromiumFamily_)
        if (browserName.contains(word))
            return chrome(kind, p);
    return {};
}

KindTarget KindRules::chrome(const QString &kind, const std::vector<std::string> &p) const
{
    KindTarget target;
    if (kind == "Session")
        target = bytes(BrowserFiles::entriesContaining(p.front(), "Session"));
    else if (kind == "Save Password")
        target = rows(p, &BrowserDatabase::getGooglePasswordItems, &BrowserDatabase::toDeletePasswordWith);
    else if (kind == "Download History")
        target = rows(p, &BrowserDatabase::getGoogleDownloadItems, &BrowserDatabase::toDeleteDownloadWith);
    else if (kind == "Browsing History")
        target = rows(p, &BrowserDatabase::getGoogleHistoryItems, &BrowserDatabase::toDeleteHistoryWith);
    else if (kind == "Cookies")
        target = rows(p, &BrowserDatabase::getGoogleCookiesItems, &BrowserDatabase::toDeleteGoogleCookiesWith);
    else
        target = bytes(p);
    // The browser holds its whole user-data folder, the one above the profile "Default".
    if (const size_t profile = p.front().find("/Default/"); profile != std::string::npos) {
        target.lockFolder = p.front().substr(0, profile);
        target.lockLink = target.lockFolder + "/SingletonLock";
    }
    return target;
}

KindTarget KindRules::firefox(const QString &kind, const std::vector<std::string> &p) const
{
    const bool known = kind == "Caches" || kind == "Cookies" || kind == "Browsing History" || kind == "Download History"
                       || kind == "Save Password" || kind == "Session";
    if (!known)
        return {};
    const FirefoxProfile found = FirefoxProfile::in(p.front());
    // Without a profile in the home there is nothing of Firefox's to size or clean (and no
    // path to build from an empty profile, which would name files at "/").
    const std::string home = home_.userHome() + '/';
    const std::string profile = found.path.starts_with(home) ? found.path : std::string();
    KindTarget target;
    if (profile.empty()) {
        target = bytes({});
        if (kind != "Caches" && kind != "Cookies" && kind != "Session")
            target.emptiedText = zeroItems;
        return target;
    }
    if (kind == "Caches") {
        const std::string local = p.size() > 1 ? found.localFolder(p[1]) : profile;
        target = bytes(BrowserFiles::entriesContaining(local, "cache"));
    } else if (kind == "Cookies") {
        target = bytes({profile + "/cookies.sqlite"});
    } else if (kind == "Session") {
        target = bytes({profile + "/sessionstore.jsonlz4", profile + "/sessionstore-backups"});
    } else {
        target = bytes({profile + "/places.sqlite"}, false);
        target.databases = {profile + "/places.sqlite"};
        target.emptiedText = zeroItems;
        target.empty = kind == "Browsing History"   ? &BrowserDatabase::firefoxDeleteHistoryWith
                       : kind == "Download History" ? &BrowserDatabase::firefoxDeleteDownloadWith
                                                    : &BrowserDatabase::firefoxDeletePasswordWith;
    }
    target.lockFolder = profile;
    target.lockLink = profile + "/lock";
    return target;
}

KindTarget KindRules::opera(const QString &kind, const std::string &p) const
{
    if (kind == "Session")
        return bytes(BrowserFiles::entriesContaining(p, "Session"));
    if (kind == "Browsing History")
        return rows({p}, &BrowserDatabase::getOperaHistoryItems, &BrowserDatabase::operaDeleteHistoryWith);
    if (kind == "Download History")
        return rows({p}, &BrowserDatabase::getOperaDownloadItems, &BrowserDatabase::operaDeleteDownloadWith);
    if (kind == "Save Password")
        return rows({p}, &BrowserDatabase::getOperaPasswordItems, &BrowserDatabase::operaDeletePasswordWith);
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
        KindTarget history =
            rows({p}, &BrowserDatabase::getSafariBrowsingHistoryItems, &BrowserDatabase::safariDeleteHistoryWith);
        history.paths = {library + "/Safari/RecentlyClosedTabs.plist"};
        history.removesPaths = true;
        return history;
    }
    if (kind == "Downloads History" || kind == "Cookies") {
        KindTarget target;
        target.measure = kind == "Cookies" ? KindTarget::Measure::FolderEntries : KindTarget::Measure::PlistEntries;
        target.paths = kind == "Cookies" ? std::vector<std::string>{library + "/Safari/LocalStorage/",
                                                                    library + "/WebKit/LocalStorage/"}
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
    case KindTarget::Measure::None:
        return {};
    case KindTarget::Measure::Bytes:
        for (const std::string &path : target.paths)
            value += BrowserFiles::fileSizeWithPath(path);
        return CommonUtilities::longlongDiskSize(value);
    case KindTarget::Measure::Rows:
        for (const std::string &database : target.databases) {
            if (!BrowserFiles::exists(database))
                continue;
            platform::logDebug("---" + platform::displayPath(database));
            value += (db.*target.count)(database);
        }
        for (const std::string &path : target.paths)
            value += BrowserFiles::exists(path) ? 1 : 0;
        break;
    case KindTarget::Measure::PlistEntries: {
        // Read only as a regular file: a FIFO under the list's name must not hold up the scan.
        const auto data = platform::readRegularFile(target.paths.front(), platform::PropertyListLimits::maxBytes);
        value = data ? platform::PropertyList::fromData(*data).toMap().value("DownloadHistory").toList().size() : 0;
        break;
    }
    case KindTarget::Measure::FolderEntries:
        for (const std::string &path : target.paths)
            value += static_cast<int64_t>(
                BrowserFiles::getAllFileWithPath(path).value_or(std::vector<std::string>{}).size());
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
            const int error = platform::lookBelow(*target.root, item, st).error;
            if (error == 0)
                target.seen.push_back({item, {st.st_dev, st.st_ino, std::nullopt}});
            else if (error != ENOENT)
                target.unreachable = true;
            if (error != 0 || !S_ISREG(st.st_mode))
                break;
        }
    }
}

bool KindRules::clean(const KindTarget &target, QString &why) const
{
    QStringList reasons;
    if (target.empty) {
        for (const std::string &database : target.databases) {
            if (!BrowserFiles::exists(database))
                continue;
            platform::logDebug("---" + platform::displayPath(database));
            QString error;
            if (!(BrowserDatabase::returnToGetDB().*target.empty)(database, &error))
                reasons << QObject::tr("%1 was not emptied: %2").arg(platform::displayPath(database), error);
        }
    }
    if (target.removesPaths && target.unreachable) {
        reasons << QObject::tr("what lies outside the home folder, or is reached through a link, is left alone");
        platform::log("Browser data outside the home folder, or reached through a link, is left alone.");
    }
    platform::ItemRemover remover;
    for (const KindTarget::Item &item : target.removesPaths ? target.seen : std::vector<KindTarget::Item>{}) {
        platform::logDebug("---" + platform::displayPath(item.path));
        clearImmutableAt(item.path);
        if (const platform::PathError error = remover.remove(*target.root, item.path, item.identity)) {
            reasons << QObject::tr("%1 was not removed: %2")
                           .arg(platform::displayPath(item.path), platform::errnoText(error.error));
            platform::log(platform::failureLine(QStringLiteral("Cannot remove browser data"), error));
        }
    }
    why = reasons.join("; ");
    return reasons.isEmpty();
}
