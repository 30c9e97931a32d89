/*
 * Finds installed browsers and builds the BrowserNode tree that the cleaner works on. scanBrowsers
 * walks each application folder for desktop entries and .app bundles, sorts what it found into
 * search order, and passes each name to addApplication, which makes one browser for each word from
 * words() the name contains. getSubArrWithKey reads that word's kinds from eraserHistory_, picks
 * the path formats for the installation (deb, Flatpak or Snap), and asks KindRules for each kind's
 * target, value text and profiles. knownLocks follows the same rules without a scan to list every
 * profile lock. rules_, pseudo_ and home_ are set in the constructor and read by later calls.
 */
#include "internet/BrowserScan.h"

#include "internet/BrowserFiles.h"
#include "internet/FirefoxProfile.h"
#include "platform/DesktopEntry.h"
#include "platform/DisplayPath.h"
#include "platform/ExecProgram.h"
#include "platform/FolderWalk.h"

#include <QFile>

#include <algorithm>

namespace {

// The path formats of a kind for one installation: a text, a list of texts, or a dictionary
// from installation to either; none when the installation has no place for the kind.
QStringList formatsFor(const QVariant &value, const QString &installation)
{
    // Given a map with "deb" and "Snap" entries, the installation "Flatpak" finds nothing and gets
    // no formats.
    const QVariant forInstallation =
        value.typeId() == QMetaType::QVariantMap ? value.toMap().value(installation) : value;
    if (forInstallation.typeId() == QMetaType::QVariantList)
        return forInstallation.toStringList();
    if (forInstallation.typeId() == QMetaType::QString)
        return {forInstallation.toString()};
    return {};
}

// Depth first with the entries of a folder in sorted order, as the search reads them.
bool searchOrder(const std::string &a, const std::string &b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // '/' ranks below every byte, so a folder's contents come right after it: "a/b" precedes
        // "a-b" ('/' maps to 0, '-' to 46), whereas plain byte order would put "a-b" first.
        return (x == '/' ? 0 : static_cast<unsigned char>(x) + 1) < (y == '/' ? 0 : static_cast<unsigned char>(y) + 1);
    });
}

} // namespace

BrowserScan::BrowserScan(const InternetCleanupDeps &deps)
    : applicationFolders_(deps.applicationFolders),
      programFolders_(deps.programFolders),
      eraserHistory_(deps.eraserHistory),
      rules_(deps.home, eraserHistory_.value("Chromium family").toStringList())
{
    // Without a mount list pseudo_ stays default, and only the mounts it holds are passed over.
    if (deps.mounts)
        pseudo_ = platform::PseudoFileSystems(*deps.mounts);
    // When the home folder cannot be opened, home_ stays null and is passed to see as it is.
    if (auto root = platform::RemovalRoot::open(rules_.home().folder))
        home_ = std::make_shared<const platform::RemovalRoot>(std::move(*root));
}

QStringList BrowserScan::words() const
{
    QStringList words;
    for (const char *word : browserWords)
        words << QLatin1String(word);
    // Words from the family list are added after the built-in ones, without duplicates.
    for (const QString &word : eraserHistory_.value("Chromium family").toStringList())
        if (!words.contains(word))
            words << word;
    return words;
}

QString BrowserScan::installationOf(const std::string &entryPath, const QString &flatpakId, const QString &snapName)
{
    // Tested before Snap: a path under flatpak exports is Flatpak even without an X-Flatpak key.
    if (!flatpakId.isEmpty() || entryPath.find("/flatpak/exports/share/applications/") != std::string::npos)
        return "Flatpak";
    if (!snapName.isEmpty() || entryPath.find("/snapd/desktop/applications/") != std::string::npos)
        return "Snap";
    return "deb";
}

BrowserList BrowserScan::scanBrowsers() const
{
    BrowserList browsers;
    browsers.reserve(100);
    for (const std::string &folder : applicationFolders_)
        applicationsInPath(folder, browsers);
    return browsers;
}

void BrowserScan::applicationsInPath(const std::string &folder, BrowserList &browsers) const
{
    // The folder itself may be a link, resolved once; nothing below it is followed.
    platform::LinuxCatalog catalog;
    auto top = catalog.open(folder, true);
    if (!top || pseudo_.contains(top->device()))
        return;
    std::vector<std::pair<std::string, bool>> found; // path, whether a desktop entry
    // Seeded with the top folder, so a bind mount that leads back to it is skipped.
    platform::IdentitySet folders{{top->device(), top->inode()}};
    platform::FolderWalk walk(std::move(top), folder);
    while (walk.next()) {
        const platform::Catalog::Entry &entry = walk.entry();
        if (entry.isDirectory()) {
            const bool bundle = entry.name.ends_with(".app");
            if (bundle)
                found.emplace_back(walk.path(), false);
            // Bundles are not searched inside; a mount of the kernel's own, or a folder met
            // again through a bind mount, not at all.
            if (bundle || pseudo_.contains(entry.device) || !folders.insert({entry.device, entry.inode}).second)
                walk.skip();
        } else if ((entry.isRegular() || entry.isSymlink()) && entry.name.ends_with(".desktop")) {
            found.emplace_back(walk.path(), true);
        }
    }
    // Sorting makes the browser order independent of the order folders are read in.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return searchOrder(a.first, b.first); });
    for (const auto &[path, isEntry] : found) {
        if (!isEntry) {
            const size_t slash = path.find_last_of('/');
            // A bundle is named after its last path part, e.g. ".../Foo.app" gives "Foo.app", with
            // no icon and a default Installation.
            addApplication(platform::displayPath(path.substr(slash + 1)), path, {}, {}, browsers);
            continue;
        }
        // Flatpak exports its entries as links: the entry is read through one, as a regular file.
        const auto entry = platform::DesktopEntry::read(path);
        // Entries that cannot be read, are not of type Application, or are Hidden make no browser.
        if (!entry || entry->value("Type") != "Application" || entry->boolean("Hidden"))
            continue;
        KindRules::Installation installation;
        installation.source = installationOf(path, entry->value("X-Flatpak"), entry->value("X-SnapInstanceName"));
        // A sandbox's program lies inside it, out of reach: its profiles folder is its own anyway.
        if (installation.source == "deb")
            installation.programFolder = programFolderOf(entry->value("Exec"));
        addApplication(entry->value("Name"), path, entry->value("Icon"), installation, browsers);
    }
}

void BrowserScan::addApplication(const QString &name, const std::string &path, const QString &icon,
                                 KindRules::Installation installation, BrowserList &browsers) const
{
    // Independent tests: a name holding two of the words makes two browsers.
    for (const QString &word : words()) {
        if (!name.contains(word))
            continue;
        auto browser = std::make_shared<BrowserNode>();
        browser->name = name;
        browser->isSelect = 1;
        browser->appPath = path;
        browser->appIcon = icon;
        getSubArrWithKey(word, *browser, installation);
        browsers.push_back(std::move(browser));
    }
}

std::string BrowserScan::programFolderOf(const QString &exec) const
{
    const platform::ExecProgram found =
        platform::ExecProgram::resolve(exec.toStdString(), rules_.home().folder, programFolders_);
    // A script's own folder too: a wrapper script lies beside the program it starts.
    if (found.kind != platform::ExecProgram::Kind::Program && found.kind != platform::ExecProgram::Kind::Script)
        return {};
    // The program's folder: "/usr/lib/x/x" gives "/usr/lib/x", and a program right under the root
    // gives "/" because of the max with 1.
    return found.program.substr(0, std::max<size_t>(found.program.find_last_of('/'), 1));
}

std::string BrowserScan::userDataOf(const QVariantMap &kinds, const QString &source) const
{
    // Every kind but the caches names a file of a profile in the user-data folder.
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        const QStringList formats = formatsFor(it.value(), source);
        // Caches are passed over; so is a kind with no format for this installation.
        if (it.key() == "Caches" || formats.isEmpty())
            continue;
        // The first kind in key order (QVariantMap is sorted) whose first format yields a folder
        // decides it.
        if (std::string folder = KindRules::userDataOf(rules_.home().resolve(formats.front())); !folder.empty())
            return folder;
    }
    return {};
}

void BrowserScan::getSubArrWithKey(const QString &word, BrowserNode &browser,
                                   const KindRules::Installation &found) const
{
    const QVariantMap kinds = eraserHistory_.value(word).toMap();
    KindRules::Installation installation = found;
    // Worked out once, so every kind of the browser shares the same user-data folder.
    installation.userData = userDataOf(kinds, installation.source);
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        const QStringList formats = formatsFor(it.value(), installation.source);
        if (formats.isEmpty())
            continue;
        auto kind = std::make_shared<BrowserNode>();
        kind->parObj = &browser;
        kind->name = it.key();
        kind->urlStr = formats;
        kind->iconName = getIconWithKey(it.key());
        kind->isSelect = 1;
        // The target comes first; measuring, seeing and merging profiles all read it.
        kind->target = rules_.target(browser.name, kind->name, kind->urlStr, installation);
        kind->size = rules_.measure(kind->target);
        rules_.see(kind->target, home_);
        // Profiles and refusals are merged into the browser without duplicates, keeping first-seen
        // order.
        for (const QString &profile : kind->target.profiles)
            if (!browser.profiles.contains(profile))
                browser.profiles << profile;
        for (const QString &refused : kind->target.refused)
            if (!browser.refused.contains(refused))
                browser.refused << refused;
        browser.kinds.push_back(std::move(kind));
    }
}

std::vector<ProfileLock> BrowserScan::knownLocks() const
{
    std::vector<ProfileLock> locks;
    const auto add = [&](const QString &word, const std::string &folder, const std::string &link) {
        // A link already listed is not added again, so the first word to name it keeps it.
        const bool known =
            std::any_of(locks.begin(), locks.end(), [&](const ProfileLock &lock) { return lock.link == link; });
        if (!link.empty() && !known)
            locks.push_back({word, folder, link});
    };
    for (const QString &word : words()) {
        const QVariantMap kinds = eraserHistory_.value(word).toMap();
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
            const QStringList installations =
                it.value().typeId() == QMetaType::QVariantMap ? it.value().toMap().keys() : QStringList{"deb"};
            for (const QString &source : installations) {
                const QStringList formats = formatsFor(it.value(), source);
                if (word == "Firefox" && !formats.isEmpty()) {
                    // Which installation runs is not known before the scan: every profile listed.
                    for (const std::string &profile : FirefoxProfile::listed(rules_.home().resolve(formats.front())))
                        add(word, profile, profile + "/lock");
                    continue;
                }
                KindRules::Installation installation;
                installation.source = source;
                installation.userData = userDataOf(kinds, source);
                const KindTarget target = rules_.target(word, it.key(), formats, installation);
                // Kinds whose target has no lock link add nothing.
                add(word, target.lockFolder, target.lockLink);
            }
        }
    }
    return locks;
}

QString BrowserScan::getIconWithKey(const QString &kind)
{
    if (kind == "Browsing History")
        return "icon_history";
    if (kind == "Session")
        return "icon_autofill";
    if (kind == "Caches")
        return "icon_caches";
    if (kind == "Cookies")
        return "icon_cookies";
    // Both spellings of the download kind share one icon.
    if (kind == "Download History" || kind == "Downloads History")
        return "icon_download";
    if (kind == "Save Password")
        return "icon_password";
    if (kind == "Form Values")
        return "icon_tabform";
    // An unknown kind gets an empty name, which the node treats as no icon.
    return {};
}
