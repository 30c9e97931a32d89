/*
 * Turns a browser's display name, a data kind and its path formats into a KindTarget, then
 * measures and cleans such targets. target() resolves the formats against the home and passes them
 * to the builder for one browser. The Chromium-family and Firefox builders keep only the profiles
 * ProfileGuard finds Usable and record refused ones as text. amount() and valueText() read a
 * target's value according to its Measure. see() must run before clean(): it records the identity
 * of each path to remove below a RemovalRoot, and clean() empties the target's databases, then
 * removes only what see() recorded.
 */
#include "internet/KindRules.h"

#include "internet/BrowserDatabase.h"
#include "internet/BrowserFiles.h"
#include "internet/FirefoxProfile.h"
#include "internet/InstallHash.h"
#include "internet/LocalState.h"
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
#include "shared/SizeText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QVariantMap>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Count = int32_t (BrowserDatabase::*)(const std::string &) const;
using Empty = platform::PathError (BrowserDatabase::*)(const std::string &) const;

// Texts a kind shows once it has been cleaned; zeroItems is also what itemsText gives for a count
// of zero when the target is not plural.
const QString zeroBytes = "0 byte";
const QString zeroItems = "0 Item";

// Builds a target valued by the summed sizes of `paths`, which cleaning removes unless `removes`
// is false.
KindTarget bytes(std::vector<std::string> paths, bool removes = true)
{
    KindTarget target;
    target.measure = KindTarget::Measure::Bytes;
    target.paths = std::move(paths);
    target.removesPaths = removes;
    target.emptiedText = zeroBytes;
    return target;
}

// Builds a target whose value is the rows counted in `databases` and whose cleaning runs `empty`
// on each database; removesPaths stays false, so no file is deleted.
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
    // Converts to the file-name byte encoding Qt uses for local paths, so the result can go
    // straight to POSIX calls.
    return QFile::encodeName(text).toStdString();
}

std::string orDefault(const std::string &folder, const std::string &fallback)
{
    return folder.empty() ? fallback : folder;
}

// The number of saved logins in a logins.json; none when there is no such file.
std::optional<int64_t> loginsIn(const std::string &path)
{
    // Caps the read at 64 MiB; a larger or non-regular file gives no text and so counts as no
    // file.
    constexpr qint64 mostBytes = 64 << 20;
    const auto text = platform::readRegularFile(path, mostBytes);
    if (!text)
        return std::nullopt;
    // Text that is not a JSON object, or that has no "logins" array, gives 0 rather than none, so
    // a corrupt list still counts as present.
    return QJsonDocument::fromJson(*text).object().value("logins").toArray().size();
}

// Clears the immutable flag of the item itself: its parents are walked without following
// links and a link at its own name is left alone.
void clearImmutableAt(const std::string &path)
{
    std::string name;
    // openParentNoFollow fills `name` with the last component, and every later call works relative
    // to the parent descriptor.
    platform::Fd parent(platform::openParentNoFollow(path, name));
    if (!parent.ok())
        return;
    // Only files and folders are opened: opening a device or a pipe can have effects of its own.
    struct stat st {};
    if (fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return;
    // O_NONBLOCK keeps the open from waiting, and O_NOCTTY keeps it from taking a controlling
    // terminal.
    platform::Fd item(platform::openBelow(parent.get(), name, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!item.ok())
        return;
    struct stat opened {};
    // Proceeds only if the opened item has the device and inode that fstatat saw, so an item
    // swapped in between the two calls is left untouched.
    if (fstat(item.get(), &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev)
        return;
    int flags = 0;
    // A failure that leaves errno at 0 is not logged.
    if (!platform::clearImmutable(item.get(), FS_IMMUTABLE_FL, flags) && errno)
        platform::log(QString("Cannot clear the immutable flag of %1: %2")
                          .arg(platform::displayPath(path), platform::errnoText(errno)));
}

} // namespace

KindRules::Home KindRules::Home::current()
{
    // Copies the folder roots from the platform services; an empty XDG folder here means its usual
    // place in the home.
    const auto &roots = platform::services().folders->roots();
    return {roots.home,     QString::fromStdString(roots.userName), roots.configHome, roots.cacheHome, roots.dataHome,
            roots.stateHome};
}

std::string KindRules::Home::resolve(const QString &format) const
{
    // Text replacement only: the format is never read as a format string.
    static const QString ownHome = "/home/%@";
    // Only a leading "/home/%@" is replaced by the real home. With folder "/srv/u" and userName
    // "u", "/home/%@/x" gives "/srv/u/x", because mid(8) keeps "/x"; "/var/%@/y" gives "/var/u/y".
    if (format == ownHome || format.startsWith(ownHome + '/'))
        return folder + bytesOf(format.mid(ownHome.size()).replace("%@", userName));
    return bytesOf(QString(format).replace("%@", userName));
}

// guard_ is declared after home_, so home_ is already filled when the guard is built from it. Each
// empty XDG folder falls back to its usual place in the home.
KindRules::KindRules(Home home, QStringList chromiumFamily)
    : home_(std::move(home)),
      chromiumFamily_(std::move(chromiumFamily)),
      guard_(home_.folder,
             ProfileGuard::sharedFolders(home_.folder, orDefault(home_.configHome, home_.folder + "/.config"),
                                         orDefault(home_.cacheHome, home_.folder + "/.cache"),
                                         orDefault(home_.dataHome, home_.folder + "/.local/share"),
                                         orDefault(home_.stateHome, home_.folder + "/.local/state")))
{
}

QString KindRules::itemsText(int64_t count, bool plural)
{
    // itemsText(0, false) gives "0 Item", itemsText(0, true) gives "0 Items" and itemsText(3,
    // false) gives "3 Items".
    return count == 0 && !plural ? zeroItems : QString("%1 Items").arg(count);
}

QString KindRules::shown(const std::string &path) const
{
    if (path == home_.folder)
        return "~";
    // The character after the home must be '/', so with home "/h" the path "/h/a" shows as "~/a",
    // while "/hx" keeps its full form.
    if (path.size() > home_.folder.size() && path.compare(0, home_.folder.size(), home_.folder) == 0
        && path[home_.folder.size()] == '/')
        return "~" + platform::displayPath(path.substr(home_.folder.size()));
    return platform::displayPath(path);
}

QString KindRules::refusal(const std::string &folder, const platform::PathError &why) const
{
    QString reason = QString::fromStdString(why.said);
    // EXDEV is named as another file system, and any other nonzero errno is reported as a link.
    // With errno 0, ProfileGuard's own reason text is shown.
    if (why.error == EXDEV)
        reason = QObject::tr("it lies on another file system");
    else if (why.error != 0)
        reason = QObject::tr("it is reached through a link");
    return QObject::tr("the profile %1 is not cleaned: %2").arg(shown(folder), reason);
}

std::string KindRules::userDataOf(const std::string &path)
{
    // Cuts at the first "/Default/": "/u/Default/Cookies" gives "/u". A path ending in "/Default"
    // loses those 8 characters, so "/u/Default" gives "/u". Anything else gives "".
    const size_t slot = path.find("/Default/");
    if (slot != std::string::npos)
        return path.substr(0, slot);
    return path.ends_with("/Default") ? path.substr(0, path.size() - 8) : std::string();
}

KindTarget KindRules::target(const QString &browserName, const QString &kind, const QStringList &formats,
                             const Installation &installation) const
{
    std::vector<std::string> p;
    for (const QString &format : formats)
        p.push_back(home_.resolve(format));
    // With no formats there is nothing to name, and the empty target has Measure None.
    if (p.empty())
        return {};
    // Matching is by substring and in this order, so "Google Chrome" is tried before the
    // Chromium-family words, and a name that contains several browser words takes the first that
    // matches.
    if (browserName.contains("Google Chrome"))
        return chrome(kind, p, installation);
    if (browserName.contains("Firefox"))
        return firefox(kind, p, installation);
    if (browserName.contains("Opera"))
        return opera(kind, p.front());
    if (browserName.contains("Safari"))
        return safari(kind, p.front());
    for (const QString &word : chromiumFamily_)
        if (browserName.contains(word))
            return chrome(kind, p, installation);
    return {};
}

// The profiles "Local State" lists, each key proven to be one plain name of a real folder
// directly in the user-data folder; "Default" alone when the file names none.
KindRules::ChromiumProfiles KindRules::chromiumProfiles(const std::string &userData) const
{
    ChromiumProfiles profiles;
    if (userData.empty())
        return profiles;
    // If the user-data folder is Missing, the result has no profiles and no refusal. If it is
    // Refused, only its own refusal is kept and no profile in it is looked at.
    const ProfileGuard::Check folder = guard_.check(userData);
    if (folder.verdict != ProfileGuard::Verdict::Usable) {
        if (folder.verdict == ProfileGuard::Verdict::Refused)
            profiles.refused << refusal(userData, folder.refusal);
        return profiles;
    }
    const auto localState = platform::readRegularFile(userData + "/Local State", LocalState::maxBytes);
    // If the file is missing, too large or names no profiles, the result falls back to "Default".
    QStringList keys = localState ? LocalState::profileKeys(*localState) : QStringList();
    if (keys.isEmpty())
        keys = {"Default"};
    for (const QString &key : keys) {
        const std::string name = bytesOf(key);
        // Each rejected name could leave the user-data folder or be cut short at a NUL once passed
        // to the system, so it is logged and skipped.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
            || name.find('\0') != std::string::npos) {
            platform::log("A profile of " + platform::displayPath(userData)
                          + " has no plain folder name: " + platform::displayPath(name));
            continue;
        }
        const std::string profile = userData + '/' + name;
        const ProfileGuard::Check check = guard_.check(profile);
        // A Missing profile is dropped without a refusal.
        if (check.verdict == ProfileGuard::Verdict::Usable)
            profiles.names.push_back(name);
        else if (check.verdict == ProfileGuard::Verdict::Refused)
            profiles.refused << refusal(profile, check.refusal);
    }
    return profiles;
}

KindTarget KindRules::chrome(const QString &kind, const std::vector<std::string> &p,
                             const Installation &installation) const
{
    // The user-data folder proven by the scan takes precedence; otherwise it is taken from the
    // first format.
    const std::string userData = installation.userData.empty() ? userDataOf(p.front()) : installation.userData;
    const ChromiumProfiles profiles = chromiumProfiles(userData);
    // Every format once for each profile, its "Default" folder standing for the profile.
    const auto inEachProfile = [&](const std::vector<std::string> &formats) {
        std::vector<std::string> paths;
        for (const std::string &format : formats) {
            const std::string data = userDataOf(format);
            if (data.empty())
                continue;
            // Formats without a "Default" folder were skipped above and yield no path. With
            // profiles {"Default", "Profile 1"}, "/u/Default/History" gives "/u/Default/History"
            // and "/u/Profile 1/History".
            const std::string rest = format.substr(data.size() + 8); // past "/Default"
            for (const std::string &name : profiles.names)
                paths.push_back(data + '/' + name + rest);
        }
        return paths;
    };
    const std::vector<std::string> paths = inEachProfile(p);
    KindTarget target;
    if (kind == "Session") {
        std::vector<std::string> sessions;
        for (const std::string &folder : paths)
            for (std::string &entry : BrowserFiles::entriesContaining(folder, "Session"))
                sessions.push_back(std::move(entry));
        target = bytes(std::move(sessions));
    } else if (kind == "Save Password") {
        // Logins kept for the signed-in account lie in a database of their own beside it.
        std::vector<std::string> databases;
        for (const std::string &database : paths) {
            databases.push_back(database);
            // For a profile path ".../Login Data", this adds ".../Login Data For Account"; rowsOf
            // and clean skip whichever of the two does not exist.
            databases.push_back(database + " For Account");
        }
        target = rows(std::move(databases), &BrowserDatabase::getGooglePasswordItems,
                      &BrowserDatabase::toDeletePasswordWith);
    } else if (kind == "Download History") {
        target = rows(paths, &BrowserDatabase::getGoogleDownloadItems, &BrowserDatabase::toDeleteDownloadWith);
    } else if (kind == "Browsing History") {
        target = rows(paths, &BrowserDatabase::getGoogleHistoryItems, &BrowserDatabase::toDeleteHistoryWith);
    } else if (kind == "Cookies") {
        target = rows(paths, &BrowserDatabase::getGoogleCookiesItems, &BrowserDatabase::toDeleteGoogleCookiesWith);
    } else if (kind == "Caches") {
        // The disk cache and, beside it, the cache of compiled scripts.
        std::vector<std::string> caches;
        for (const std::string &cache : paths) {
            caches.push_back(cache);
            if (cache.ends_with("/Cache"))
                caches.push_back(cache.substr(0, cache.size() - 5) + "Code Cache");
        }
        target = bytes(std::move(caches));
    } else {
        target = bytes(paths);
    }
    for (const std::string &name : profiles.names)
        target.profiles << platform::displayPath(name);
    target.refused = profiles.refused;
    // The browser holds its whole user-data folder, all its profiles at once.
    if (!userData.empty()) {
        // Chromium-family browsers lock the user-data folder, so the same folder and link are set
        // for every kind and profile. With no user-data folder, both stay empty.
        target.lockFolder = userData;
        target.lockLink = userData + "/SingletonLock";
    }
    return target;
}

KindTarget KindRules::firefox(const QString &kind, const std::vector<std::string> &p,
                              const Installation &installation) const
{
    const bool known = kind == "Caches" || kind == "Cookies" || kind == "Browsing History" || kind == "Download History"
                       || kind == "Save Password" || kind == "Session";
    // For a kind that is not listed, the result is the empty target with Measure None.
    if (!known)
        return {};
    // Counted kinds fall back to an empty Rows target: it shows as an item count and has no
    // database to count or empty.
    const bool counted = kind != "Caches" && kind != "Cookies" && kind != "Session";
    // The program folder's hash is passed only when that folder is known. The second field is true
    // for every source except "deb".
    const FirefoxProfile found = FirefoxProfile::in(
        p.front(), {installation.programFolder.empty() ? QString() : InstallHash::of(installation.programFolder),
                    installation.source != "deb"});
    const ProfileGuard::Check check = found.path.empty() ? ProfileGuard::Check{} : guard_.check(found.path);
    // Without a profile that is the browser's there is nothing of Firefox's to size or clean
    // (and no path to build from an empty profile, which would name files at "/").
    if (check.verdict != ProfileGuard::Verdict::Usable) {
        KindTarget target = counted ? rows({}, nullptr, nullptr) : bytes({});
        if (check.verdict == ProfileGuard::Verdict::Refused)
            target.refused << refusal(found.path, check.refusal);
        return target;
    }
    const std::string &profile = found.path;
    KindTarget target;
    if (kind == "Caches") {
        // Fixed folders of the browser's own, in the profile's local folder (its own folder
        // when absolute) and in the profile itself.
        std::vector<std::string> folders{profile};
        // p[1] is the caches' format. Its local folder is listed ahead of the profile only when it
        // is a different, Usable folder. Each listed folder adds the same five names, so there are
        // 5 or 10 paths.
        if (p.size() > 1) {
            const std::string local = found.localFolder(p[1]);
            if (local != profile && guard_.check(local).verdict == ProfileGuard::Verdict::Usable)
                folders.insert(folders.begin(), local);
        }
        std::vector<std::string> caches;
        for (const std::string &folder : folders)
            for (const char *name : {"cache2", "startupCache", "thumbnails", "OfflineCache", "jumpListCache"})
                caches.push_back(folder + '/' + name);
        target = bytes(std::move(caches));
    } else if (kind == "Cookies") {
        target = bytes({profile + "/cookies.sqlite"});
    } else if (kind == "Session") {
        target =
            bytes({profile + "/sessionstore.jsonlz4", profile + "/sessionstore.js", profile + "/sessionstore-backups"});
    } else if (kind == "Save Password") {
        // The logins are valued from the JSON list, and signons.sqlite rows are added. `empty`
        // stays null, so cleaning does not empty signons.sqlite; it removes it as a file along
        // with the two lists.
        target.measure = KindTarget::Measure::Logins;
        target.paths = {profile + "/logins.json", profile + "/logins-backup.json", profile + "/signons.sqlite"};
        target.removesPaths = true;
        target.databases = {profile + "/signons.sqlite"};
        target.count = &BrowserDatabase::getFirefoxSignonItems;
        target.emptiedText = zeroItems;
    } else if (kind == "Browsing History") {
        target = rows({profile + "/places.sqlite"}, &BrowserDatabase::getFirefoxHistoryItems,
                      &BrowserDatabase::firefoxDeleteHistoryWith);
    } else {
        target = rows({profile + "/places.sqlite"}, &BrowserDatabase::getFirefoxDownloadItems,
                      &BrowserDatabase::firefoxDeleteDownloadWith);
    }
    // Firefox holds a single profile, which both locks and names the kind.
    target.profiles << shown(profile);
    target.lockFolder = profile;
    target.lockLink = profile + "/lock";
    return target;
}

KindTarget KindRules::opera(const QString &kind, const std::string &p) const
{
    // Opera takes only the first format. Its session entries are picked inside that folder and
    // valued in bytes.
    if (kind == "Session")
        return bytes(BrowserFiles::entriesContaining(p, "Session"));
    if (kind == "Browsing History")
        return rows({p}, &BrowserDatabase::getOperaHistoryItems, &BrowserDatabase::operaDeleteHistoryWith);
    if (kind == "Download History")
        return rows({p}, &BrowserDatabase::getOperaDownloadItems, &BrowserDatabase::operaDeleteDownloadWith);
    if (kind == "Save Password")
        return rows({p}, &BrowserDatabase::getGooglePasswordItems, &BrowserDatabase::toDeletePasswordWith);
    // For cookies and caches, the whole path is sized and later removed.
    if (kind == "Cookies" || kind == "Caches")
        return bytes({p});
    return {};
}

KindTarget KindRules::safari(const QString &kind, const std::string &p) const
{
    const std::string library = home_.folder + "/Library";
    if (kind == "Caches")
        return bytes({p + "Metadata", p + "com.apple.Safari"});
    if (kind == "Browsing History") {
        KindTarget history =
            rows({p}, &BrowserDatabase::getSafariBrowsingHistoryItems, &BrowserDatabase::safariDeleteHistoryWith);
        // The recently closed tabs list is removed when cleaning, and it adds one item while it
        // exists, on top of the database rows.
        history.paths = {library + "/Safari/RecentlyClosedTabs.plist"};
        history.removesPaths = true;
        return history;
    }
    if (kind == "Downloads History" || kind == "Cookies") {
        KindTarget target;
        // Cookies are valued by the entries of the two local-storage folders; the downloads list
        // is valued by its "DownloadHistory" elements. Both targets are plural, so they show "0
        // Items" when empty.
        target.measure = kind == "Cookies" ? KindTarget::Measure::FolderEntries : KindTarget::Measure::PlistEntries;
        target.paths = kind == "Cookies" ? std::vector<std::string>{library + "/Safari/LocalStorage/",
                                                                    library + "/WebKit/LocalStorage/"}
                                         : std::vector<std::string>{library + "/Safari/Downloads.plist"};
        target.removesPaths = true;
        target.plural = true;
        target.emptiedText = zeroItems;
        return target;
    }
    // Any other kind is valued by the size of the path itself, which cleaning removes.
    return bytes({p});
}

int64_t KindRules::amount(const KindTarget &target) const
{
    // Every database is read through the one shared object returned by returnToGetDB.
    const BrowserDatabase &db = BrowserDatabase::returnToGetDB();
    int64_t value = 0;
    const auto rowsOf = [&] {
        for (const std::string &database : target.databases) {
            // A database that does not exist adds nothing, so a missing file does not count as
            // zero rows or as an error.
            if (!BrowserFiles::exists(database))
                continue;
            platform::logDebug("---" + platform::displayPath(database));
            value += (db.*target.count)(database);
        }
    };
    switch (target.measure) {
    case KindTarget::Measure::None:
        break;
    case KindTarget::Measure::Bytes:
        for (const std::string &path : target.paths)
            value += BrowserFiles::fileSizeWithPath(path);
        break;
    case KindTarget::Measure::Rows:
        // Without a count method, only the existing paths add to the value, one each.
        if (target.count)
            rowsOf();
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
        // A folder that cannot be listed adds 0.
        for (const std::string &path : target.paths)
            value += static_cast<int64_t>(
                BrowserFiles::getAllFileWithPath(path).value_or(std::vector<std::string>{}).size());
        break;
    case KindTarget::Measure::Logins:
        // The backup counts only when the list itself is gone: both hold the same logins.
        for (const std::string &path : target.paths) {
            // The order of `paths` makes logins.json the first choice; logins-backup.json is read
            // only if the list gives no value. signons.sqlite is not a .json file and is skipped
            // here.
            if (!path.ends_with(".json"))
                continue;
            if (const auto logins = loginsIn(path)) {
                value = *logins;
                // This break leaves the loop over paths, not the switch, so rowsOf still adds the
                // signons rows.
                break;
            }
        }
        rowsOf();
        break;
    }
    return value;
}

QString KindRules::valueText(const KindTarget &target, int64_t amount) const
{
    switch (target.measure) {
    case KindTarget::Measure::None:
        return {};
    case KindTarget::Measure::Bytes:
        // A byte count is shown through SizeText in its own units. Every other measure is shown as
        // an item count.
        return SizeText::formatAllUnits(amount);
    default:
        return itemsText(amount, target.plural);
    }
}

void KindRules::see(KindTarget &target, std::shared_ptr<const platform::RemovalRoot> root) const
{
    target.root = std::move(root);
    // Each call starts from scratch, so calling see again on a target replaces its earlier
    // findings.
    target.seen.clear();
    target.unreachable = false;
    if (!target.removesPaths)
        return;
    if (!target.root) {
        // With no root, no path can be proven to lie below the home, so a target that names paths
        // is marked unreachable and nothing is recorded.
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

std::vector<platform::PathError> KindRules::clean(const KindTarget &target) const
{
    std::vector<platform::PathError> errors;
    // Databases are emptied before any file is removed, and only those that exist.
    if (target.empty) {
        for (const std::string &database : target.databases) {
            if (!BrowserFiles::exists(database))
                continue;
            platform::logDebug("---" + platform::displayPath(database));
            if (platform::PathError error = (BrowserDatabase::returnToGetDB().*target.empty)(database))
                errors.push_back(std::move(error));
        }
    }
    if (target.removesPaths && target.unreachable)
        platform::log("Browser data outside the home folder, or reached through a link, is left alone.");
    platform::ItemRemover remover;
    // Only the items recorded by see() are removed. If see() was not called, or was given no root,
    // there is nothing to remove.
    for (const KindTarget::Item &item : target.removesPaths ? target.seen : std::vector<KindTarget::Item>{}) {
        platform::logDebug("---" + platform::displayPath(item.path));
        // On Linux an immutable file cannot be unlinked, so the flag is cleared first. Failures
        // here are only logged; remove reports the outcome.
        clearImmutableAt(item.path);
        // The identity recorded by see() goes with the path, so the remover is given the item as
        // it was at scan time.
        if (platform::PathError error = remover.remove(*target.root, item.path, item.identity)) {
            platform::log(platform::failureLine(QStringLiteral("Cannot remove browser data"), error));
            errors.push_back(std::move(error));
        }
    }
    return errors;
}
