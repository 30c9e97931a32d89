/*
 * Builds the shared browser fixture: one desktop entry or .app folder per browser in the
 * applications folder and, when data is wanted, a home holding each browser's databases, session
 * files and caches at known sizes. The sizes are chosen so the scan's totals can be traced by
 * hand. Files such as Tabs_1 and cookies.sqlite-wal sit beside the counted ones and show what the
 * size totals leave out. findNode and findKind are the linear lookups tests use on the resulting
 * BrowserList.
 */
#include "BrowserFixture.h"

#include "BrowserDataFixture.h"
#include "SqliteFixture.h"

#include "internet/InstallHash.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <QFile>

#include <sys/stat.h>

BrowserFixture::BrowserFixture(bool withData)
{
    // Paths are kept absolute; at() builds on home.
    home = tree.folder("home/u");
    applications = tree.folder("apps");
    entry("google-chrome.desktop", "Google Chrome");
    // Debian's Firefox ESR: its entry starts the program in its own folder.
    const std::string esr = tree.file("usr/lib/firefox-esr/firefox-esr", "#!/bin/sh\n");
    // The ESR entry starts this executable, so its folder is what the install hash in profiles.ini
    // is computed from.
    chmod(esr.c_str(), 0755);
    entry("vendor/firefox-esr.desktop", "Firefox ESR", esr);
    entry("opera.desktop", "Opera");
    // An .app folder with Contents is found as a browser without any desktop entry.
    tree.folder("apps/Safari.app/Contents");
    if (!withData)
        return;

    const std::string chrome = ".config/google-chrome/Default/";
    browser_data::chromiumHistory(at(chrome + "History"), 7, 3);
    browser_data::chromiumCookies(at(chrome + "Network/Cookies"), 5);
    browser_data::chromiumLogins(at(chrome + "Login Data"), 0);
    // Session_1 and Session_2 give the 3.00 KB Session total; Tabs_1 is not counted.
    tree.sizedFile("home/u/" + chrome + "Sessions/Session_1", 1000);
    tree.sizedFile("home/u/" + chrome + "Sessions/Session_2", 2000);
    tree.sizedFile("home/u/" + chrome + "Sessions/Tabs_1", 500);
    // 4000 + 1000 bytes of cache in nested folders give 5.00 KB.
    tree.sizedFile("home/u/.cache/google-chrome/Default/Cache/a", 4000);
    tree.sizedFile("home/u/.cache/google-chrome/Default/Cache/b/c", 1000);

    // profiles.ini names the installation's profile; an older one is marked Default=1.
    tree.folder("home/u/.mozilla/firefox/aaa.default");
    // The Install section, keyed by the hash of the ESR program's folder, names zzz.default-esr,
    // so that profile is the one used and not aaa.default, the one marked Default=1.
    tree.file("home/u/.mozilla/firefox/profiles.ini",
              "[Install" + InstallHash::of(tree.path("usr/lib/firefox-esr")).toStdString()
                  + "]\nDefault=zzz.default-esr\nLocked=1\n\n"
                    "[Profile1]\nName=default\nIsRelative=1\nPath=aaa.default\nDefault=1\n\n"
                    "[Profile0]\nName=default-esr\nIsRelative=1\nPath=zzz.default-esr\n\n"
                    "[General]\nStartWithLastProfile=1\nVersion=2\n");
    const std::string profile = ".mozilla/firefox/zzz.default-esr/";
    browser_data::firefoxPlaces(at(profile + "places.sqlite"), 4, {1});
    browser_data::firefoxLogins(at(profile), 3);
    // 700 bytes of cookies are counted; the 300-byte wal beside them is not.
    tree.sizedFile("home/u/" + profile + "cookies.sqlite", 700);
    tree.sizedFile("home/u/" + profile + "cookies.sqlite-wal", 300);
    // 400 + 200 bytes give the 600-byte Session total, and the 3000 + 50 bytes of caches give 3.05
    // KB.
    tree.sizedFile("home/u/" + profile + "sessionstore.jsonlz4", 400);
    tree.sizedFile("home/u/" + profile + "sessionstore-backups/recovery.jsonlz4", 200);
    tree.sizedFile("home/u/.cache/mozilla/firefox/zzz.default-esr/cache2/x", 3000);
    tree.sizedFile("home/u/.cache/mozilla/firefox/zzz.default-esr/startupCache/y", 50);

    browser_data::chromiumHistory(at(".config/opera/History"), 4, 1);
    browser_data::chromiumLogins(at(".config/opera/Login Data"), 2);
    // A plain sized file, not a database, so these cookies are reported in bytes (1.50 KB).
    tree.sizedFile("home/u/.config/opera/Network/Cookies", 1500);
    tree.sizedFile("home/u/.cache/opera/Cache/data_0", 2500);
    tree.sizedFile("home/u/.config/opera/Sessions/Session_a", 1000);
    tree.sizedFile("home/u/.config/opera/Sessions/Session_b", 2000);

    sqlite_fixture::make(at("Library/Safari/History.db"), {{"history_items", 3}, {"history_visits", 0}});
    tree.file("home/u/Library/Safari/RecentlyClosedTabs.plist", "x");
    tree.file("home/u/Library/Safari/LocalStorage/one", "1");
    tree.file("home/u/Library/Safari/LocalStorage/two", "2");
    tree.file("home/u/Library/WebKit/LocalStorage/three", "3");
    tree.sizedFile("home/u/Library/Caches/Metadata/m", 100);
    // 100 + 200 bytes give the 300-byte Caches total.
    tree.sizedFile("home/u/Library/Caches/com.apple.Safari/s", 200);
    tree.sizedFile("home/u/Library/Safari/Form Values", 10);
}

void BrowserFixture::entry(const std::string &relative, const std::string &name, const std::string &program) const
{
    // entry is const yet writes into the tree, hence the cast; with no program given, Exec names
    // the browser itself, a program that does not exist.
    const_cast<TempTree &>(tree).file("apps/" + relative, "[Desktop Entry]\nType=Application\nName=" + name
                                                              + "\nExec=" + (program.empty() ? name : program)
                                                              + " %u\nIcon=web-browser\n");
}

InternetCleanupDeps BrowserFixture::deps() const
{
    InternetCleanupDeps deps;
    deps.applicationFolders = {applications};
    deps.home = {home, "u"};
    deps.programFolders = {};
    // No running applications, and null callbacks for the questions the scan is never asked here.
    deps.running = [] { return std::vector<RunningApplication>{}; };
    deps.holders = nullptr;
    deps.end = nullptr;
    deps.isRunning = nullptr;
    return deps;
}

BrowserNode *findNode(const BrowserList &list, const QString &name)
{
    // Returns the first node of that name; later duplicates are never reached.
    for (const auto &node : list)
        if (node->name == name)
            return node.get();
    return nullptr;
}

BrowserNode *findKind(const BrowserNode &browser, const QString &kind)
{
    return findNode(browser.kinds, kind);
}
