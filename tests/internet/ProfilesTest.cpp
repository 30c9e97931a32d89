/*
 * Tests browser scanning and cleaning below the page model: the Firefox install hash, the choice
 * of a Firefox profile from profiles.ini, the profile keys in Chromium's Local State, and whole
 * scans and cleans of a temporary home. Home holds a temporary tree with a home folder and an
 * applications folder. Its install writes an executable script and a desktop entry naming it, its
 * deps points the dependencies at that tree, and its scan and clean run BrowserScan and
 * BrowserCleaner as the page does. firefoxData and chromiumData fill a profile for every kind, and
 * Canary objects check that what must stay is unchanged.
 */
#include "BrowserDataFixture.h"
#include "BrowserFixture.h"
#include "SqliteFixture.h"

#include "internet/BrowserCleaner.h"
#include "internet/FirefoxProfile.h"
#include "internet/InstallHash.h"
#include "internet/LocalState.h"
#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/FakeProc.h"
#include "support/HostileTree.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

bool there(const std::string &path)
{
    // lstat makes a link count as there even when its target is gone, because the link is not
    // followed.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

void write(const std::string &path, const std::string &content)
{
    // Makes the missing parent folders first; the stream then writes the file, replacing what was
    // there.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << content;
}

QString hashOf(const std::string &folder)
{
    return InstallHash::of(folder);
}

// A home, with an applications folder, whose browsers the test sets up; scanned and cleaned
// as the page does.
struct Home {
    TempTree tree;
    std::string home;
    // Built from tree, which is declared first. Members are made in declaration order, so tree
    // must stay above home and applications.
    std::string applications = tree.folder("usr/share/applications");
    // The login name. The default home, home/u, matches it; one test moves the home away from it.
    QString login = "u";

    explicit Home(const std::string &homeBelowTree = "home/u") : home(tree.folder(homeBelowTree)) {}

    std::string at(const std::string &relative) const { return home + "/" + relative; }
    // A program in the tree, as a package installs it, and its desktop entry.
    std::string install(const std::string &entry, const std::string &name, const std::string &program)
    {
        const std::string path = tree.file(program, "#!/bin/sh\n");
        // Made executable, as a package leaves its program.
        chmod(path.c_str(), 0755);
        tree.file("usr/share/applications/" + entry,
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + path + " %u\n");
        return path;
    }
    InternetCleanupDeps deps() const
    {
        // Starts from the fixture's dependencies, then points the applications folder and the home
        // at this tree and lets every folder be written.
        InternetCleanupDeps deps = BrowserFixture(false).deps();
        deps.applicationFolders = {applications};
        deps.home = {home, login};
        deps.writable = [](const std::string &) { return true; };
        return deps;
    }
    BrowserList scan(const InternetCleanupDeps &with) const { return BrowserScan(with).scanBrowsers(); }
    BrowserList scan() const { return scan(deps()); }
    QStringList clean(BrowserList &list, const InternetCleanupDeps &with) const
    {
        // KindRules come from the same home as the rest of the dependencies.
        return BrowserCleaner(KindRules(with.home), with).cleanBrowserFiles(list);
    }
    QStringList clean(BrowserList &list) const { return clean(list, deps()); }
};

// A Firefox profile with what every kind cleans.
void firefoxData(const std::string &profile)
{
    // The tests below count five pages here, with page 2 bookmarked and page 4 a keyword's.
    browser_data::firefoxPlaces(profile + "/places.sqlite", 5, {2}, 4);
    browser_data::firefoxLogins(profile, 3);
    write(profile + "/logins-backup.json", R"({"nextId":2,"logins":[{"id":1}],"version":3})");
    // Cookies as 700 bytes, which a scan reports as "700 byte".
    write(profile + "/cookies.sqlite", std::string(700, 'c'));
    write(profile + "/sessionstore.jsonlz4", std::string(400, 's'));
    write(profile + "/cache2/entries/A1", std::string(900, 'e'));
    // prefs.js is checked to survive a clean of logins and history.
    write(profile + "/prefs.js", "user_pref(\"browser.startup.page\", 3);\n");
}

// A Chromium profile with what every kind cleans.
void chromiumData(const std::string &profile)
{
    browser_data::chromiumHistory(profile + "/History", 6, 2);
    browser_data::chromiumCookies(profile + "/Network/Cookies", 4);
    browser_data::chromiumLogins(profile + "/Login Data", 2);
    write(profile + "/Sessions/Session_13400000000000000", std::string(300, 's'));
    // The tests check that Bookmarks survives each clean.
    write(profile + "/Bookmarks", R"({"roots":{}})");
}

} // namespace

TEST(InstallHash, KnownPairsOfInstallationFolders)
{
    // Pairs as Firefox's own profiles.ini files and Windows' task-bar ids show them.
    const struct {
        std::string folder;
        const char *hash;
    } pairs[] = {
        {"C:\\Program Files\\Mozilla Firefox", "308046B0AF4A39CB"},       // 64 bytes of UTF-16
        {"C:\\Program Files (x86)\\Mozilla Firefox", "E7CF176E110C211B"}, // past 64 bytes
        {"/usr/lib/firefox", "4F96D1932A9F858E"},                         // 17 to 32 bytes
        {"/opt/firefox", "06AFDA46A1A8AD48"},
    };
    // Each hash is sixteen upper-case hex digits, compared as text.
    for (const auto &pair : pairs)
        EXPECT_EQ(InstallHash::of(pair.folder), pair.hash) << pair.folder;
}

TEST(FirefoxProfileChoice, OwnDefaultThenDefaultThenOnlyNeverAnothersDefault)
{
    struct Case {
        const char *name;
        std::string ini; // "@" stands for the hash of this installation
        FirefoxProfile::Installation installation;
        std::string expected; // the profile's folder name; empty: none
    };
    // This installation's hash; the '@' in a case's ini is replaced by it.
    const QString ours = "0123456789ABCDEF";
    const Case cases[] = {
        {"the installation's own default",
         "[Install@]\nDefault=esr\n[InstallFFFF000011112222]\nDefault=rel\n"
         "[Profile0]\nPath=old\nDefault=1\n[Profile1]\nPath=esr\n[Profile2]\nPath=rel\n",
         {ours, false},
         "esr"},
        {"its default missing: Default=1",
         "[Install@]\nDefault=gone\n[Profile0]\nPath=old\nDefault=1\n",
         {ours, false},
         "old"},
        {"Default=1 is another's default",
         "[InstallFFFF000011112222]\nDefault=rel\n[Profile0]\nPath=rel\nDefault=1\n"
         "[Profile1]\nPath=old\n",
         {ours, false},
         ""},
        {"the only profile is another's default",
         "[InstallFFFF000011112222]\nDefault=rel\n[Profile0]\nPath=rel\n",
         {ours, false},
         ""},
        {"the only profile", "[Profile0]\nPath=old\n", {ours, false}, "old"},
        {"a sandbox's one section",
         "[InstallAAAA000011112222]\nDefault=rel\n[Profile0]\nPath=old\nDefault=1\n"
         "[Profile1]\nPath=rel\n",
         {{}, true},
         "rel"},
        {"no profiles.ini: by name", "", {ours, false}, "zz.default-release"},
    };
    for (const Case &c : cases) {
        TempTree tree;
        for (const char *profile : {"esr", "rel", "old", "zz.default-release"})
            tree.folder("profiles/" + std::string(profile));
        std::string ini = c.ini;
        // Only the first '@' is replaced, and no case has more than one.
        if (const size_t at = ini.find('@'); at != std::string::npos)
            ini.replace(at, 1, ours.toStdString());
        // An empty ini means there is no profiles.ini at all, so the choice falls to folder names.
        if (!ini.empty())
            tree.file("profiles/profiles.ini", ini);
        // The folder is passed with a trailing slash.
        const FirefoxProfile found = FirefoxProfile::in(tree.path("profiles") + "/", c.installation);
        // An empty expectation means no profile, so the found path must be empty.
        EXPECT_EQ(found.path, c.expected.empty() ? std::string() : tree.path("profiles/" + c.expected)) << c.name;
    }
}

TEST(LocalState, ProfileKeysOfTheInfoCache)
{
    const struct {
        const char *json;
        QStringList keys;
    } cases[] = {
        {R"({"profile":{"info_cache":{"Profile 1":{"name":"Work"},"Default":{"name":"Person 1"}}}})",
         {"Default", "Profile 1"}},
        {R"({"profile":{"info_cache":[]}})", {}},
        {R"({"profile":{}})", {}},
        {R"([1,2])", {}},
        {"{\"profile\":{\"info_cache\":{\"Default\":", {}},
    };
    // Keys come back sorted, not in the JSON's order: "Profile 1" is written first but read
    // second. An array, a missing info_cache, a non-object root and cut-off JSON each give no
    // keys.
    for (const auto &c : cases)
        EXPECT_EQ(LocalState::profileKeys(c.json), c.keys) << c.json;
}

TEST(Profiles, AProfileInASharedFolderOrTheHomeOrBehindALinkKeepsEveryFile)
{
    struct Case {
        const char *name;
        std::string path; // Path= of an absolute profile ("~" the home), or a relative one
        bool relative;
        std::string canary; // below the home
    };
    // Each Path= lands on a folder of the person's own: Documents, the download folder, the whole
    // home, or Documents through a link.
    const Case cases[] = {
        {"Documents", "~/Documents", false, "Documents"},
        {"a renamed download folder", "~/Téléchargements", false, "Téléchargements"},
        {"the home itself", "~", false, "Documents"},
        {"a link to Documents", "docs.default", true, "Documents"},
    };
    for (const Case &c : cases) {
        Home home;
        home.install("firefox-esr.desktop", "Firefox ESR", "usr/lib/firefox-esr/firefox-esr");
        // Names Téléchargements as the download folder, so a renamed one is known.
        home.tree.file("home/u/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        for (const char *shared : {"Documents", "Téléchargements"}) {
            // Both shared folders hold files whose names look like browser data but are the
            // person's own.
            const std::string folder = home.at(shared);
            write(folder + "/cache-report.odt", "report");
            write(folder + "/Budget cache 2026.ods", "budget");
            write(folder + "/cookies.sqlite", "my notes on cookies");
            browser_data::firefoxPlaces(folder + "/places.sqlite", 3, {});
            browser_data::firefoxLogins(folder, 1);
            write(folder + "/startupCache/keep", "mine");
        }
        // docs.default is a link into Documents, for the relative case.
        home.tree.link("home/u/.mozilla/firefox/docs.default", home.at("Documents"));
        std::string path = c.path;
        // ~ becomes the home's full path in the ini.
        if (path.starts_with('~'))
            path = home.home + path.substr(1);
        // The installation's own section names this profile as its default, so it is the profile
        // chosen.
        home.tree.file("home/u/.mozilla/firefox/profiles.ini",
                       "[Install" + hashOf(home.tree.path("usr/lib/firefox-esr")).toStdString() + "]\nDefault=" + path
                           + "\n\n[Profile0]\nName=mine\nIsRelative=" + (c.relative ? "1" : "0") + "\nPath=" + path
                           + "\n");
        // One canary watches the shared folder and one the whole home.
        Canary canary(home.at(c.canary));
        Canary whole(home.home);

        BrowserList list = home.scan();
        ASSERT_EQ(list.size(), 1u) << c.name;
        const BrowserNode &firefox = *list.front();
        // The profile is refused once, and no profile is listed.
        ASSERT_EQ(firefox.refused.size(), 1) << c.name;
        EXPECT_TRUE(firefox.refused.front().startsWith("the profile ")) << firefox.refused.front().toStdString();
        EXPECT_TRUE(firefox.profiles.isEmpty()) << c.name;
        for (const auto &kind : firefox.kinds)
            EXPECT_TRUE(kind->size == "0 byte" || kind->size == "0 Item") << c.name << " " << kind->size.toStdString();
        const QStringList left = home.clean(list);
        // The clean changed neither the shared folder nor the home.
        EXPECT_TRUE(canary.unchanged()) << c.name;
        EXPECT_TRUE(whole.unchanged()) << c.name;
        // The one thing left names the refused profile, with ~ for the home.
        ASSERT_EQ(left.size(), 1) << c.name;
        EXPECT_TRUE(left.front().startsWith("Firefox ESR: the profile ~")) << left.front().toStdString();
    }
}

TEST(Profiles, LoginsAndHistoryGoBookmarksStay)
{
    Home home;
    home.install("firefox.desktop", "Firefox", "usr/lib/firefox/firefox");
    home.install("chromium.desktop", "Chromium", "usr/lib/chromium/chromium");
    const std::string profile = home.at(".mozilla/firefox/k3.default-release");
    home.tree.file("home/u/.mozilla/firefox/profiles.ini",
                   "[Install" + hashOf(home.tree.path("usr/lib/firefox")).toStdString()
                       + "]\nDefault=k3.default-release\nLocked=1\n\n[Profile0]\nName=default-release\nIsRelative=1\n"
                         "Path=k3.default-release\n\n[General]\nStartWithLastProfile=1\nVersion=2\n");
    firefoxData(profile);
    // A logins.json one folder down is not the profile's and must stay.
    browser_data::firefoxLogins(profile + "/old", 0); // not the profile's
    // Two more logins in signons.sqlite make 3 + 2 = 5 saved passwords.
    sqlite_fixture::make(profile + "/signons.sqlite", {{"moz_logins", 2}});
    const std::string places = profile + "/places.sqlite";
    const std::string chromium = home.at(".config/chromium/Default");
    chromiumData(chromium);

    BrowserList list = home.scan();
    const BrowserNode &firefox = *findNode(list, "Firefox");
    EXPECT_EQ(findKind(firefox, "Save Password")->size, "5 Items"); // 3 in logins.json, 2 in signons.sqlite
    EXPECT_EQ(findKind(firefox, "Browsing History")->size, "5 Items");
    // A Firefox profile is listed by its folder, with ~ for the home.
    EXPECT_EQ(firefox.profiles, QStringList{"~/.mozilla/firefox/k3.default-release"});
    const BrowserNode &chrome = *findNode(list, "Chromium");
    EXPECT_EQ(findKind(chrome, "Save Password")->size, "2 Items");
    EXPECT_EQ(findKind(chrome, "Browsing History")->size, "6 Items");
    // Unticks every kind but Save Password and Browsing History, in every browser.
    for (const auto &browser : list)
        for (const auto &kind : browser->kinds)
            if (kind->name != "Save Password" && kind->name != "Browsing History")
                BrowserTicks::click(*kind);

    // An empty list means nothing was left.
    EXPECT_TRUE(home.clean(list).isEmpty());
    for (const char *gone : {"logins.json", "logins-backup.json", "signons.sqlite"})
        EXPECT_FALSE(there(profile + "/" + gone)) << gone;
    // key4.db stays even though the logins go.
    for (const char *kept : {"key4.db", "cookies.sqlite", "prefs.js", "old/logins.json"})
        EXPECT_TRUE(there(profile + "/" + kept)) << kept;
    // Pages 2 (bookmarked) and 4 (a keyword) stay, without their visits; the rest goes.
    EXPECT_EQ(sqlite_fixture::scalar(places, "select count(*) from moz_places"), 2);
    // The kept pages lose their visit count and last visit date.
    EXPECT_EQ(sqlite_fixture::scalar(places, "select count(*) from moz_places where id in (2, 4) and visit_count = 0 "
                                             "and last_visit_date is null"),
              2);
    // The bookmark on page 2 stays, with four bookmarks in all.
    EXPECT_EQ(sqlite_fixture::scalar(places, "select count(*) from moz_bookmarks where fk = 2"), 1);
    EXPECT_EQ(sqlite_fixture::scalar(places, "select count(*) from moz_bookmarks"), 4);
    EXPECT_EQ(sqlite_fixture::scalar(places, "select count(*) from moz_keywords"), 1);
    // Every visit and the tables hanging off pages are emptied.
    for (const char *table : {"moz_historyvisits", "moz_inputhistory", "moz_places_metadata", "moz_annos"})
        EXPECT_EQ(sqlite_fixture::rows(places, table), 0) << table;
    EXPECT_EQ(sqlite_fixture::scalar(places, "select count(*) from moz_origins"), 1) << "the site no page is left of";
    EXPECT_EQ(findKind(firefox, "Browsing History")->size, "0 Item");
    EXPECT_EQ(findKind(firefox, "Save Password")->size, "0 Item");

    // In Chromium's history, the visited URLs and everything pointing at them are emptied.
    for (const char *table : {"urls", "visits", "keyword_search_terms", "segments", "segment_usage", "visit_source"})
        EXPECT_EQ(sqlite_fixture::rows(chromium + "/History", table), 0) << table;
    EXPECT_EQ(sqlite_fixture::rows(chromium + "/History", "downloads"), 2) << "another kind's";
    for (const char *table : {"logins", "insecure_credentials", "password_notes"})
        EXPECT_EQ(sqlite_fixture::rows(chromium + "/Login Data", table), 0) << table;
    // Chromium's Bookmarks survives the clean of Browsing History.
    EXPECT_TRUE(there(chromium + "/Bookmarks"));
}

TEST(Profiles, AHistoryThatCannotAllGoIsLeftWhole)
{
    Home home;
    home.install("firefox.desktop", "Firefox", "usr/lib/firefox/firefox");
    const std::string profile = home.at(".mozilla/firefox/p.default-release");
    home.tree.file("home/u/.mozilla/firefox/profiles.ini", "[Profile0]\nIsRelative=1\nPath=p.default-release\n");
    const std::string places = profile + "/places.sqlite";
    browser_data::firefoxPlaces(places, 4, {1});
    // Without the keywords no page can be proven unkept: nothing of the history may go.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(places.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "drop table moz_keywords", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    BrowserList list = home.scan();
    // Only Browsing History stays ticked.
    for (const auto &kind : list.front()->kinds)
        if (kind->name != "Browsing History")
            BrowserTicks::click(*kind);
    const QStringList left = home.clean(list);
    ASSERT_EQ(left.size(), 1);
    // The one thing left is the failure of Browsing History.
    EXPECT_TRUE(left.front().startsWith("Firefox, Browsing History: ")) << left.front().toStdString();
    // Visits and pages are as before: none of the history went.
    EXPECT_EQ(sqlite_fixture::rows(places, "moz_historyvisits"), 8);
    EXPECT_EQ(sqlite_fixture::rows(places, "moz_places"), 4);
    // The failed kind stays ticked.
    EXPECT_EQ(findKind(*list.front(), "Browsing History")->isSelect, 1);
}

TEST(Profiles, AHomeNotNamedAfterTheLoginIsCleaned)
{
    ServicesScope services;
    // The home lies at data/alice while the login stays u, so home/u is not this person's.
    Home home("data/alice");
    home.login = "u";
    // FakeFolders points the home root at data/alice, and KindRules::Home::current must then
    // report that folder.
    FakeFolders folders(home.tree);
    folders.roots.home = home.home;
    folders.apply();
    EXPECT_EQ(KindRules::Home::current().folder, home.home);

    home.install("firefox.desktop", "Firefox", "usr/lib/firefox/firefox");
    home.install("chromium.desktop", "Chromium", "usr/lib/chromium/chromium");
    const std::string profile = home.at(".mozilla/firefox/a.default-release");
    home.tree.file("data/alice/.mozilla/firefox/profiles.ini", "[Profile0]\nIsRelative=1\nPath=a.default-release\n");
    firefoxData(profile);
    chromiumData(home.at(".config/chromium/Default"));
    // What lies at the home the login name would give is another's.
    home.tree.sizedFile("home/u/.mozilla/firefox/a.default-release/cookies.sqlite", 10);
    Canary other(home.tree.path("home"));

    InternetCleanupDeps deps = home.deps();
    // The home given to the scan and the clean is the one KindRules::Home::current reports.
    deps.home = KindRules::Home::current();
    BrowserList list = home.scan(deps);
    ASSERT_EQ(list.size(), 2u);
    // 700 byte is this home's cookie file, not the 10-byte one under home/u.
    EXPECT_EQ(findKind(*findNode(list, "Firefox"), "Cookies")->size, "700 byte");
    EXPECT_EQ(findKind(*findNode(list, "Chromium"), "Cookies")->size, "4 Items");
    EXPECT_TRUE(home.clean(list, deps).isEmpty());
    // The cookies go from the real home's profile.
    EXPECT_FALSE(there(profile + "/cookies.sqlite"));
    EXPECT_EQ(sqlite_fixture::rows(home.at(".config/chromium/Default/Network/Cookies"), "cookies"), 0);
    EXPECT_TRUE(other.unchanged());
}

TEST(Profiles, TwoInstallationsEachCleanTheirOwnProfile)
{
    Home home;
    // Mozilla's package links its program into /usr/bin; Debian's ESR entry names its own.
    const std::string firefox = home.tree.file("usr/lib/firefox/firefox", "#!/bin/sh\n");
    chmod(firefox.c_str(), 0755);
    home.tree.link("usr/bin/firefox", firefox);
    home.tree.file("usr/share/applications/firefox.desktop",
                   "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox %u\n");
    home.install("firefox-esr.desktop", "Firefox ESR", "usr/lib/firefox-esr/firefox-esr");
    // Each installation's section names its own default, and Profile2 carries Default=1.
    home.tree.file("home/u/.mozilla/firefox/profiles.ini",
                   "[Install" + hashOf(home.tree.path("usr/lib/firefox")).toStdString()
                       + "]\nDefault=r1.default-release\nLocked=1\n\n[Install"
                       + hashOf(home.tree.path("usr/lib/firefox-esr")).toStdString()
                       + "]\nDefault=e2.default-esr\nLocked=1\n\n"
                         "[Profile2]\nName=old\nIsRelative=1\nPath=o0.default\nDefault=1\n\n"
                         "[Profile1]\nName=default-esr\nIsRelative=1\nPath=e2.default-esr\n\n"
                         "[Profile0]\nName=default-release\nIsRelative=1\nPath=r1.default-release\n\n"
                         "[General]\nStartWithLastProfile=1\nVersion=2\n");
    const std::string release = home.at(".mozilla/firefox/r1.default-release");
    const std::string esr = home.at(".mozilla/firefox/e2.default-esr");
    firefoxData(release);
    firefoxData(esr);
    // ESR's cookies are rewritten to 300 bytes, so the two rows read differently.
    write(esr + "/cookies.sqlite", std::string(300, 'c'));
    firefoxData(home.at(".mozilla/firefox/o0.default"));
    // The old profile is neither installation's own default and must not change.
    Canary old(home.at(".mozilla/firefox/o0.default"));

    InternetCleanupDeps deps = home.deps();
    // The bare Exec is found through usr/bin, whose link leads to usr/lib/firefox and its hash.
    deps.programFolders = {home.tree.path("usr/bin")};
    BrowserList list = home.scan(deps);
    // Two rows, one per installation.
    ASSERT_EQ(list.size(), 2u);
    BrowserNode &releaseRow = *findNode(list, "Firefox");
    BrowserNode &esrRow = *findNode(list, "Firefox ESR");
    EXPECT_EQ(findKind(releaseRow, "Cookies")->size, "700 byte");
    EXPECT_EQ(findKind(esrRow, "Cookies")->size, "300 byte");
    // ESR lists only its own profile.
    EXPECT_EQ(esrRow.profiles, QStringList{"~/.mozilla/firefox/e2.default-esr"});

    // With ESR unticked, the clean reaches the release profile alone.
    BrowserTicks::click(esrRow);
    EXPECT_TRUE(home.clean(list, deps).isEmpty());
    EXPECT_FALSE(there(release + "/cookies.sqlite"));
    EXPECT_TRUE(there(esr + "/cookies.sqlite"));
    // Ticked again, ESR's profile is cleaned too.
    BrowserTicks::click(esrRow);
    EXPECT_TRUE(home.clean(list, deps).isEmpty());
    EXPECT_FALSE(there(esr + "/cookies.sqlite"));
    EXPECT_FALSE(there(esr + "/logins.json"));
    EXPECT_TRUE(old.unchanged());

    // Its own default gone, the installation falls back to Default=1.
    ASSERT_EQ(rename(esr.c_str(), (esr + ".moved").c_str()), 0);
    list = home.scan(deps);
    // The fallback is o0.default, the Default=1 profile.
    EXPECT_EQ(findNode(list, "Firefox ESR")->profiles, QStringList{"~/.mozilla/firefox/o0.default"});
}

TEST(Profiles, EveryChromiumProfileLocalStateNamesIsCleaned)
{
    Home home;
    home.install("chromium.desktop", "Chromium", "usr/lib/chromium/chromium");
    const std::string userData = home.at(".config/chromium");
    // Local State names three real profiles, one that escapes the user-data folder, one reached
    // through a link and one that does not exist.
    home.tree.file("home/u/.config/chromium/Local State",
                   R"({"profile":{"info_cache":{"Default":{"name":"Person 1"},"Profile 1":{"name":"Work"},)"
                   R"("Profile 2":{"name":"Kids"},"../outside":{},"Linked":{},"Gone":{}},"last_used":"Profile 1"}})");
    for (const char *profile : {"Default", "Profile 1", "Profile 2"}) {
        chromiumData(userData + "/" + profile);
        // Each profile's cache lies under ~/.cache/chromium, 1000 bytes each.
        write(home.at(".cache/chromium/") + profile + "/Cache/Cache_Data/data_0", std::string(1000, 'd'));
    }
    // outside/History is what ../outside would reach.
    home.tree.sizedFile("outside/History", 10);
    chromiumData(home.tree.path("elsewhere"));
    home.tree.link("home/u/.config/chromium/Linked", home.tree.path("elsewhere"));
    Canary outside(home.tree.path("outside"));
    Canary elsewhere(home.tree.path("elsewhere"));

    BrowserList list = home.scan();
    ASSERT_EQ(list.size(), 1u);
    const BrowserNode &chromium = *list.front();
    // Only the three real profiles are listed.
    EXPECT_EQ(chromium.profiles, (QStringList{"Default", "Profile 1", "Profile 2"}));
    ASSERT_EQ(chromium.refused.size(), 1);
    // Linked is the one refusal; ../outside and Gone are neither listed nor refused.
    EXPECT_TRUE(chromium.refused.front().contains("Linked")) << chromium.refused.front().toStdString();
    // The three profiles add up: 3 × 6 history items is 18, 3 × 4 cookies is 12, and 3 × 1000
    // cache bytes read as 3.00 KB.
    EXPECT_EQ(findKind(chromium, "Browsing History")->size, "18 Items");
    EXPECT_EQ(findKind(chromium, "Cookies")->size, "12 Items");
    EXPECT_EQ(findKind(chromium, "Caches")->size, "3.00 KB");

    const QStringList left = home.clean(list);
    ASSERT_EQ(left.size(), 1) << left.join("\n").toStdString();
    // The refusal is also the one line the clean leaves.
    EXPECT_EQ(left.front(),
              "Chromium: the profile ~/.config/chromium/Linked is not cleaned: it is reached through a link.");
    for (const char *profile : {"Default", "Profile 1", "Profile 2"}) {
        const std::string folder = userData + "/" + profile;
        EXPECT_EQ(sqlite_fixture::rows(folder + "/History", "urls"), 0) << profile;
        EXPECT_EQ(sqlite_fixture::rows(folder + "/Network/Cookies", "cookies"), 0) << profile;
        EXPECT_EQ(sqlite_fixture::rows(folder + "/Login Data", "logins"), 0) << profile;
        // Each cache folder goes whole.
        EXPECT_FALSE(there(home.at(".cache/chromium/") + profile + "/Cache")) << profile;
        EXPECT_TRUE(there(folder + "/Bookmarks")) << profile;
    }
    EXPECT_TRUE(outside.unchanged());
    EXPECT_TRUE(elsewhere.unchanged());
}

TEST(Profiles, AProfileARunningBrowserHoldsIsCleanedThroughNoRow)
{
    struct Case {
        const char *name;
        std::string lockFolder; // below the home
        std::string lockName;
        std::string lockTarget;
        QStringList rows;
    };
    const Case cases[] = {
        {"two Firefox rows on one profile",
         ".mozilla/firefox/p.default-esr",
         "lock",
         "127.0.1.1:+4242",
         {"Firefox ESR", "Firefox ESR (Private Window)"}},
        {"every profile of a user-data folder",
         ".config/chromium",
         "SingletonLock",
         "thishost-4242",
         {"Chromium", "Chromium (Incognito)"}},
    };
    for (const Case &c : cases) {
        ServicesScope services;
        Home home;
        for (const QString &row : c.rows)
            home.install(row.toStdString() + ".desktop", row.toStdString(),
                         c.lockName == "lock" ? "usr/lib/firefox-esr/firefox-esr" : "usr/lib/chromium/chromium");
        home.tree.file("home/u/.mozilla/firefox/profiles.ini", "[Profile0]\nIsRelative=1\nPath=p.default-esr\n");
        firefoxData(home.at(".mozilla/firefox/p.default-esr"));
        home.tree.file("home/u/.config/chromium/Local State",
                       R"({"profile":{"info_cache":{"Default":{},"Profile 1":{}}}})");
        chromiumData(home.at(".config/chromium/Default"));
        chromiumData(home.at(".config/chromium/Profile 1"));
        const std::string locked = home.at(c.lockFolder);
        // The lock is a link whose target names pid 4242.
        home.tree.link("home/u/" + c.lockFolder + "/" + c.lockName, c.lockTarget);
        FakeProc proc;
        proc.process(4242, 1, "browser", {"browser"}, 777);
        proc.tree.link("proc/4242/exe", "/usr/lib/browser/browser");
        // Pid 4242 holds files open in the locked folder, one for each browser's layout.
        proc.tree.link("proc/4242/fd/9", locked + "/Default/History");
        proc.tree.link("proc/4242/fd/10", locked + "/places.sqlite");
        Canary canary(home.home);

        InternetCleanupDeps deps = home.deps();
        // Locks are read against the fake proc tree, with thishost as this host's name.
        deps.holders = InternetCleanupDeps::lockHolders(proc.procRoot(), "thishost");
        BrowserList list = home.scan(deps);
        ASSERT_EQ(list.size(), 2u) << c.name;
        const QStringList left = home.clean(list, deps);
        // Nothing under the home changed: the running browser's profile was cleaned through
        // neither row.
        EXPECT_TRUE(canary.unchanged()) << c.name;
        // One line is left per row.
        ASSERT_EQ(left.size(), 2) << c.name << ": " << left.join("\n").toStdString();
        for (const QString &row : c.rows) {
            EXPECT_EQ(
                left.filter(QRegularExpression("^" + QRegularExpression::escape(row)
                                               + " is still running with the profile .+: its data was not cleaned\\.$"))
                    .size(),
                1)
                << left.join("\n").toStdString();
            // Each row stays ticked.
            EXPECT_EQ(findNode(list, row)->isSelect, 1) << c.name;
        }
    }
}
