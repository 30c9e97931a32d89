/*
 * Checks scanning and cleaning end to end across the places a Linux desktop keeps browser entries:
 * the system folder, two folders of sandboxed packages (one exporting its entries as links),
 * several profiles.ini layouts and both cookie paths. Desktop gives each case a home, three entry
 * folders and a canary folder outside the home. scan() runs BrowserScan, and clean() runs
 * BrowserCleaner on the same list, whose ticks and failure texts are then checked along with the
 * files on disk. Each test but the last also checks that the canary is unchanged, so cleaning
 * never reaches outside the home.
 */
#include "BrowserDataFixture.h"
#include "BrowserFixture.h"
#include "SqliteFixture.h"

#include "internet/BrowserCleaner.h"
#include "internet/InstallHash.h"
#include "platform/DisplayPath.h"
#include "shared/SizeText.h"
#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/HostileTree.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Uses lstat, so a dangling symlink still counts as there.
bool there(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

QString sizeText(int64_t bytes)
{
    return SizeText::formatAllUnits(bytes);
}

// A minimal Application entry that starts x; extra appends keys.
std::string entryText(const std::string &name, const std::string &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=x\n" + extra;
}

// A home "u" with a canary folder beside it, and the folders desktop entries lie in on a
// Debian or Ubuntu desktop with Snap and Flatpak.
struct Desktop {
    // tree is declared first because the folders below are initialised from it, in declaration
    // order.
    TempTree tree;
    std::string home = tree.folder("home/u");
    std::string applications = tree.folder("usr/share/applications");
    std::string snapApplications = tree.folder("var/lib/snapd/desktop/applications");
    std::string flatpakApplications = tree.folder("var/lib/flatpak/exports/share/applications");

    // 64 bytes outside the home, watched by a Canary in the tests.
    Desktop() { tree.sizedFile("canary/keep", 64); }

    std::string at(const std::string &relative) const { return home + "/" + relative; }
    InternetCleanupDeps deps() const
    {
        // Takes a data-less BrowserFixture's defaults, built in a tree of its own, then points the
        // folders and home at this desktop.
        InternetCleanupDeps deps = BrowserFixture(false).deps();
        deps.applicationFolders = {applications, snapApplications, flatpakApplications};
        deps.home = {home, "u"};
        return deps;
    }
    BrowserList scan() const { return BrowserScan(deps()).scanBrowsers(); }
    QStringList clean(BrowserList &list) const
    {
        InternetCleanupDeps cleaning = deps();
        // Every path counts as writable, so that check never stops the cleaning.
        cleaning.writable = [](const std::string &) { return true; };
        // Returns the failure lines; an empty list means every ticked kind was cleaned.
        return BrowserCleaner(KindRules(cleaning.home), cleaning).cleanBrowserFiles(list);
    }
};

} // namespace

TEST(Installations, FirefoxProfileFromProfilesIniInEveryInstallation)
{
    struct Case {
        const char *name;
        std::string entryFolder; // below the tree
        std::string entryName;
        std::string entry;
        bool entryIsLink;    // Flatpak exports its entries as links
        std::string folder;  // the profiles folder, below the home
        std::string cache;   // the profile's caches, below the home (its own folder when absolute)
        std::string ini;     // "@" stands for the absolute profiles folder, "$" for the hash of the
                             // folder of the program the entry starts, which is then installed
        std::string profile; // the profile that must be cleaned, below the profiles folder
    };
    const Case cases[] = {
        {"Debian ESR, the install's default", "usr/share/applications", "firefox-esr.desktop", entryText("Firefox ESR"),
         false, ".mozilla/firefox", ".cache/mozilla/firefox/k2.default-esr",
         "[Install$]\nDefault=k2.default-esr\nLocked=1\n\n[Profile1]\nName=default\nIsRelative=1\n"
         "Path=a1.default\nDefault=1\n\n[Profile0]\nName=default-esr\nIsRelative=1\nPath=k2.default-esr\n",
         "k2.default-esr"},
        {"deb, Default=1 without an install section", "usr/share/applications", "firefox.desktop",
         entryText("Firefox Web Browser"), false, ".mozilla/firefox", ".cache/mozilla/firefox/b2.default-release",
         "[Profile0]\nName=old\nIsRelative=1\nPath=z9.default\n\n[Profile1]\nName=main\nIsRelative=1\n"
         "Path=b2.default-release\nDefault=1\n",
         "b2.default-release"},
        {"Snap, the only profile", "var/lib/snapd/desktop/applications", "firefox_firefox.desktop",
         entryText("Firefox", "X-SnapInstanceName=firefox\n"), false, "snap/firefox/common/.mozilla/firefox",
         "snap/firefox/common/.cache/mozilla/firefox/s3.default",
         "[Profile0]\nName=default\nIsRelative=1\nPath=s3.default\n", "s3.default"},
        {"Flatpak, an absolute path", "var/lib/flatpak/exports/share/applications", "org.mozilla.firefox.desktop",
         entryText("Firefox", "X-Flatpak=org.mozilla.firefox\n"), true, ".var/app/org.mozilla.firefox/.mozilla/firefox",
         ".var/app/org.mozilla.firefox/.mozilla/firefox/f4.default-release",
         "[Install4F96D1932A9F858E]\nDefault=@/f4.default-release\n\n[Profile0]\nName=x\nIsRelative=0\n"
         "Path=@/f4.default-release\n",
         "f4.default-release"},
    };
    for (const Case &c : cases) {
        Desktop desktop;
        Canary canary(desktop.tree.path("canary"));
        std::string entry = c.entry;
        std::string ini = c.ini;
        // Where the ini holds $, an executable is installed, the entry's six-character "Exec=x" is
        // replaced by its path, and $ by the hash of its folder, so the install section matches
        // this entry.
        if (const size_t hash = ini.find('$'); hash != std::string::npos) {
            const std::string program = desktop.tree.file("usr/lib/firefox-esr/firefox-esr", "#!/bin/sh\n");
            chmod(program.c_str(), 0755);
            entry.replace(entry.find("Exec=x"), 6, "Exec=" + program);
            ini.replace(hash, 1, InstallHash::of(desktop.tree.path("usr/lib/firefox-esr")).toStdString());
        }
        // An exported entry is a symlink to the real file elsewhere.
        if (c.entryIsLink) {
            const std::string real = desktop.tree.file("var/lib/flatpak/app/" + c.entryName, entry);
            desktop.tree.link(c.entryFolder + "/" + c.entryName, real);
        } else {
            desktop.tree.file(c.entryFolder + "/" + c.entryName, entry);
        }
        const std::string folder = desktop.at(c.folder);
        // Every @ becomes the absolute profiles folder; the loop repeats until none is left.
        for (size_t at; (at = ini.find('@')) != std::string::npos;)
            ini.replace(at, 1, folder);
        desktop.tree.file("home/u/" + c.folder + "/profiles.ini", ini);
        // A stub beside the profile, by the names a guess would take.
        const std::string stub = c.folder + "/a1.default/";
        // 11 bytes in a1.default, which the first case marks Default=1 and which is a name a guess
        // would take; the file must survive the cleaning.
        desktop.tree.sizedFile("home/u/" + stub + "cookies.sqlite", 11);
        const std::string profile = c.folder + "/" + c.profile + "/";
        browser_data::firefoxPlaces(desktop.at(profile + "places.sqlite"), 600, {1});
        // 2100 bytes of cookies, 300 + 700 bytes of session files and 1500 bytes of cache give the
        // three sizes checked below.
        desktop.tree.sizedFile("home/u/" + profile + "cookies.sqlite", 2100);
        desktop.tree.sizedFile("home/u/" + profile + "sessionstore.jsonlz4", 300);
        desktop.tree.sizedFile("home/u/" + profile + "sessionstore-backups/recovery.jsonlz4", 700);
        desktop.tree.sizedFile("home/u/" + c.cache + "/cache2/entries/e1", 1500);

        BrowserList list = desktop.scan();
        ASSERT_EQ(list.size(), 1u) << c.name;
        const BrowserNode &firefox = *list.front();
        EXPECT_EQ(findKind(firefox, "Cookies")->size, sizeText(2100)) << c.name;
        EXPECT_EQ(findKind(firefox, "Session")->size, sizeText(1000)) << c.name;
        EXPECT_EQ(findKind(firefox, "Caches")->size, sizeText(1500)) << c.name;

        EXPECT_TRUE(desktop.clean(list).isEmpty()) << c.name;
        // Once fully cleaned, the browser ends unticked.
        EXPECT_EQ(firefox.isSelect, 0) << c.name;
        for (const char *gone : {"cookies.sqlite", "sessionstore.jsonlz4", "sessionstore-backups"})
            EXPECT_FALSE(there(desktop.at(profile + gone))) << c.name << " " << gone;
        EXPECT_FALSE(there(desktop.at(c.cache + "/cache2"))) << c.name;
        // History is emptied in place: places.sqlite stays, but its visits are gone.
        EXPECT_EQ(sqlite_fixture::rows(desktop.at(profile + "places.sqlite"), "moz_historyvisits"), 0) << c.name;
        // The stub beside the profile is left untouched.
        EXPECT_TRUE(there(desktop.at(stub + "cookies.sqlite"))) << c.name;
        EXPECT_TRUE(canary.unchanged()) << c.name;
    }
}

TEST(Installations, AProfileOutsideTheHomeOrBehindALinkIsLeftAlone)
{
    const struct {
        const char *name;
        std::string ini;
    } cases[] = {
        {"absolute, outside", "[Profile0]\nIsRelative=0\nPath=@canary\nDefault=1\n"},
        {"relative, climbing out", "[Profile0]\nIsRelative=1\nPath=../../../../canary\nDefault=1\n"},
        {"a link to outside", "[Profile0]\nIsRelative=1\nPath=linked.default\nDefault=1\n"},
    };
    for (const auto &c : cases) {
        Desktop desktop;
        desktop.tree.file("usr/share/applications/firefox-esr.desktop", entryText("Firefox ESR"));
        desktop.tree.sizedFile("canary/cookies.sqlite", 500);
        desktop.tree.sizedFile("canary/sessionstore.jsonlz4", 500);
        Canary canary(desktop.tree.path("canary"));
        // The link is made in every case, but only the third case's ini names it.
        desktop.tree.link("home/u/.mozilla/firefox/linked.default", desktop.tree.path("canary"));
        std::string ini = c.ini;
        // @ becomes the tree root plus a slash, giving an absolute path to the canary folder
        // outside the home.
        if (const size_t at = ini.find('@'); at != std::string::npos)
            ini.replace(at, 1, desktop.tree.root() + "/");
        desktop.tree.file("home/u/.mozilla/firefox/profiles.ini", ini);
        BrowserList list = desktop.scan();
        ASSERT_EQ(list.size(), 1u) << c.name;
        // A refused profile is sized as 0 bytes of cookies, not the canary's 500.
        EXPECT_EQ(findKind(*list.front(), "Cookies")->size, "0 byte") << c.name;
        // The failure list goes unchecked here; only the canary's files matter.
        desktop.clean(list);
        EXPECT_TRUE(canary.unchanged()) << c.name;
    }
}

TEST(Installations, ChromiumFamilyCookiesInBothPlaces)
{
    struct Case {
        const char *name;
        std::string entryFolder;
        std::string entryName;
        std::string entry;
        std::string userData; // below the home
        std::string cookies;  // below the profile "Default"
        std::string cache;    // below the home
    };
    const Case cases[] = {
        {"Chrome, new cookie path", "usr/share/applications", "google-chrome.desktop", entryText("Google Chrome"),
         ".config/google-chrome", "Network/Cookies", ".cache/google-chrome"},
        {"Chrome, old cookie path", "usr/share/applications", "google-chrome.desktop", entryText("Google Chrome"),
         ".config/google-chrome", "Cookies", ".cache/google-chrome"},
        {"Chrome, Flatpak", "var/lib/flatpak/exports/share/applications", "com.google.Chrome.desktop",
         entryText("Google Chrome", "X-Flatpak=com.google.Chrome\n"), ".var/app/com.google.Chrome/config/google-chrome",
         "Network/Cookies", ".var/app/com.google.Chrome/cache/google-chrome"},
        {"Debian's Chromium", "usr/share/applications", "chromium.desktop", entryText("Chromium"), ".config/chromium",
         "Network/Cookies", ".cache/chromium"},
        {"Chromium, Snap", "var/lib/snapd/desktop/applications", "chromium_chromium.desktop",
         entryText("Chromium", "X-SnapInstanceName=chromium\n"), "snap/chromium/common/chromium", "Cookies",
         "snap/chromium/common/.cache/chromium"},
        {"Chromium, Flatpak", "var/lib/flatpak/exports/share/applications", "org.chromium.Chromium.desktop",
         entryText("Chromium", "X-Flatpak=org.chromium.Chromium\n"), ".var/app/org.chromium.Chromium/config/chromium",
         "Network/Cookies", ".var/app/org.chromium.Chromium/cache/chromium"},
        {"Brave", "usr/share/applications", "brave-browser.desktop", entryText("Brave Web Browser"),
         ".config/BraveSoftware/Brave-Browser", "Network/Cookies", ".cache/BraveSoftware/Brave-Browser"},
    };
    for (const Case &c : cases) {
        Desktop desktop;
        Canary canary(desktop.tree.path("canary"));
        desktop.tree.file(c.entryFolder + "/" + c.entryName, c.entry);
        const std::string profile = c.userData + "/Default/";
        // 210 cookie rows at whichever of the two paths the case uses; the other path does not
        // exist.
        sqlite_fixture::make(desktop.at(profile + c.cookies), {{"cookies", 210}});
        // History holds urls and both download tables, so the download delete can empty both.
        sqlite_fixture::make(desktop.at(profile + "History"),
                             {{"urls", 1200}, {"downloads", 4}, {"downloads_url_chains", 4}});
        desktop.tree.sizedFile("home/u/" + c.cache + "/Default/Cache/data_1", 4096);
        desktop.tree.sizedFile("home/u/" + profile + "Sessions/Session_1", 512);

        BrowserList list = desktop.scan();
        ASSERT_EQ(list.size(), 1u) << c.name;
        const BrowserNode &browser = *list.front();
        // Cookies and history are counted as rows, while caches and sessions are counted in bytes.
        EXPECT_EQ(findKind(browser, "Cookies")->size, "210 Items") << c.name;
        EXPECT_EQ(findKind(browser, "Browsing History")->size, "1200 Items") << c.name;
        EXPECT_EQ(findKind(browser, "Caches")->size, sizeText(4096)) << c.name;
        EXPECT_EQ(findKind(browser, "Session")->size, sizeText(512)) << c.name;

        EXPECT_TRUE(desktop.clean(list).isEmpty()) << c.name;
        // Database rows are deleted while the files are kept; cache folders and session files are
        // removed.
        EXPECT_EQ(sqlite_fixture::rows(desktop.at(profile + c.cookies), "cookies"), 0) << c.name;
        EXPECT_EQ(sqlite_fixture::rows(desktop.at(profile + "History"), "urls"), 0) << c.name;
        EXPECT_FALSE(there(desktop.at(c.cache + "/Default/Cache"))) << c.name;
        EXPECT_FALSE(there(desktop.at(profile + "Sessions/Session_1"))) << c.name;
        EXPECT_EQ(browser.isSelect, 0) << c.name;
        EXPECT_TRUE(canary.unchanged()) << c.name;
    }
}

TEST(Installations, AKindThatFailsKeepsItsTickAndSaysWhy)
{
    Desktop desktop;
    desktop.tree.file("usr/share/applications/chromium.desktop", entryText("Chromium"));
    const std::string history = desktop.at(".config/chromium/Default/History");
    // History lacks downloads_url_chains, so emptying the downloads fails on its second statement.
    sqlite_fixture::make(history, {{"urls", 7}, {"downloads", 3}});
    // Someone left a FIFO where the cookies go: neither the scan nor the cleaning may wait on it.
    desktop.tree.folder("home/u/.config/chromium/Default/Network");
    // Opening must not block on the FIFO; the cookies kind fails as not opened.
    ASSERT_EQ(mkfifo(desktop.at(".config/chromium/Default/Network/Cookies").c_str(), 0600), 0);
    desktop.tree.folder("usr/share/applications/Safari.app/Contents");
    desktop.tree.folder("home/u/Library/Safari");
    // A FIFO where the .app browser's download list is read must count 0 items rather than block
    // the scan.
    ASSERT_EQ(mkfifo(desktop.at("Library/Safari/Downloads.plist").c_str(), 0600), 0);

    BrowserList list = desktop.scan();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(findKind(*findNode(list, "Safari.app"), "Downloads History")->size, "0 Items");
    const QStringList left = desktop.clean(list);
    const BrowserNode &chromium = *findNode(list, "Chromium");
    const BrowserNode &downloads = *findKind(chromium, "Download History");
    // A failed kind keeps its tick and holds a failure text made of the display path, "was not
    // emptied" and SQLite's words.
    EXPECT_EQ(downloads.isSelect, 1);
    EXPECT_EQ(downloads.failure,
              platform::displayPath(history) + " was not emptied: no such table: downloads_url_chains");
    EXPECT_EQ(findKind(chromium, "Cookies")->isSelect, 1);
    // History succeeded, so only it is unticked, which leaves the browser partly ticked (2).
    EXPECT_EQ(findKind(chromium, "Browsing History")->isSelect, 0);
    EXPECT_EQ(chromium.isSelect, 2);
    // One line per failed kind, cookies first, each prefixed with the browser and kind names; the
    // .app browser adds none.
    ASSERT_EQ(left.size(), 2) << left.join("\n").toStdString();
    EXPECT_EQ(left[0],
              "Chromium, Cookies: " + platform::displayPath(desktop.at(".config/chromium/Default/Network/Cookies"))
                  + " was not emptied: the database could not be opened");
    EXPECT_EQ(left[1], "Chromium, Download History: " + downloads.failure);
}

TEST(Installations, TheSearchFollowsNoLinkAndEntersNoPseudoFileSystem)
{
    ServicesScope services;
    struct Case {
        const char *name;
        bool pseudo; // the fixture's file system is marked as one of the kernel's own
        size_t found;
    };
    // One browser is found where the search simply passes the links by; none where the folder
    // holding the entry is marked pseudo and never entered.
    const Case cases[] = {{"a link to / in ~/Applications", false, 1}, {"on a pseudo file system", true, 0}};
    for (const Case &c : cases) {
        Desktop desktop;
        desktop.tree.file("home/u/Applications/tools/firefox.desktop", entryText("Firefox"));
        // A link to / and another from inside back to the tree root would make a link-following
        // search huge or endless.
        desktop.tree.link("home/u/Applications/root", "/");
        desktop.tree.link("home/u/Applications/tools/up", desktop.tree.root());
        // The fake mount table decides which folders count as pseudo file systems.
        auto mounts = std::make_shared<FakeMountTable>();
        if (c.pseudo)
            mounts->addPseudo(desktop.tree.path("home/u/Applications/tools"));
        InternetCleanupDeps deps = desktop.deps();
        deps.applicationFolders = {desktop.at("Applications")};
        deps.mounts = mounts;
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(BrowserScan(deps).scanBrowsers().size(), c.found) << c.name;
        // Under five seconds, showing that neither link was walked.
        EXPECT_LT(took.elapsed(), 5000) << c.name;
    }
}
