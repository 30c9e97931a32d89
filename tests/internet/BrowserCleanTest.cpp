/*
 * Tests BrowserCleaner against a BrowserFixture home holding several browsers' profiles. Each test
 * scans with BrowserScan, changes ticks with BrowserTicks and cleans through the Cleaning fixture.
 * It then checks which paths lstat still sees, how many rows remain in SQLite tables, and each
 * node's isSelect and size text. The fixture's clean() replaces the writability check and the
 * Safari notice with doubles, so tests can make the Safari folder unwritable and count the
 * notices.
 */
#include "BrowserFixture.h"
#include "SqliteFixture.h"

#include "internet/BrowserCleaner.h"
#include "internet/BrowserDatabase.h"
#include "support/Doubles.h"
#include "support/HostileTree.h"

#include <QDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool there(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// services is declared before fixture, so it is constructed first and destroyed last; notices
// counts safariNotice calls, and safariWritable is what the writable hook answers.
class Cleaning : public ::testing::Test {
protected:
    ServicesScope services;
    BrowserFixture fixture;
    int notices = 0;
    bool safariWritable = true;

    BrowserList scan() { return BrowserScan(fixture.deps()).scanBrowsers(); }
    void clean(BrowserList &list)
    {
        InternetCleanupDeps deps = fixture.deps();
        // The only folder the cleaner may ask about is the Safari library folder; a question about
        // any other folder fails the test.
        deps.writable = [this](const std::string &folder) {
            EXPECT_EQ(folder, fixture.at("Library/Safari"));
            return safariWritable;
        };
        deps.safariNotice = [this] { ++notices; };
        BrowserCleaner(KindRules(deps.home), deps).cleanBrowserFiles(list);
    }
};

} // namespace

TEST_F(Cleaning, EveryKindOfEveryBrowserIsEmptiedOrRemoved)
{
    BrowserList list = scan();
    clean(list);
    EXPECT_EQ(notices, 0);
    for (const auto &browser : list) {
        EXPECT_EQ(browser->isSelect, 0) << browser->name.toStdString();
        for (const auto &kind : browser->kinds) {
            EXPECT_EQ(kind->isSelect, 0) << browser->name.toStdString() << " / " << kind->name.toStdString();
            // After a full clean, a kind measured in bytes that removes paths shows "0 byte", and
            // every other kind shows the item text.
            const bool bytes = kind->target.measure == KindTarget::Measure::Bytes && kind->target.removesPaths;
            EXPECT_EQ(kind->size, bytes ? "0 byte" : "0 Item")
                << browser->name.toStdString() << " / " << kind->name.toStdString();
        }
    }
    const std::string chrome = ".config/google-chrome/Default/";
    const std::string profile = ".mozilla/firefox/zzz.default-esr/";
    for (const std::string &gone :
         {chrome + "Sessions/Session_1", chrome + "Sessions/Session_2",
          std::string(".cache/google-chrome/Default/Cache"), profile + "cookies.sqlite", profile + "cookies.sqlite-wal",
          profile + "sessionstore.jsonlz4", profile + "sessionstore-backups",
          std::string(".cache/mozilla/firefox/zzz.default-esr/cache2"),
          std::string(".cache/mozilla/firefox/zzz.default-esr/startupCache"), profile + "logins.json",
          std::string(".config/opera/Network/Cookies"), std::string(".cache/opera/Cache"),
          std::string(".config/opera/Sessions/Session_a"), std::string("Library/Safari/RecentlyClosedTabs.plist"),
          std::string("Library/Safari/LocalStorage"), std::string("Library/WebKit/LocalStorage"),
          std::string("Library/Caches/Metadata"), std::string("Library/Caches/com.apple.Safari"),
          std::string("Library/Safari/Form Values")})
        EXPECT_FALSE(there(fixture.at(gone))) << gone;
    // These paths must survive; the databases among them are emptied table by table, which is
    // checked next, rather than deleted.
    for (const std::string &kept :
         {chrome + "Sessions/Tabs_1", chrome + "History", profile + "places.sqlite", profile + "key4.db",
          std::string(".config/opera/History"), std::string("Library/Safari/History.db")})
        EXPECT_TRUE(there(fixture.at(kept))) << kept;
    // Each database path is paired with the tables whose rows must all be gone, as counted by
    // sqlite_fixture::rows.
    const struct {
        std::string database;
        std::vector<std::string> tables;
    } emptied[] = {
        {chrome + "History", {"urls", "downloads", "downloads_url_chains"}},
        {chrome + "Network/Cookies", {"cookies"}},
        {profile + "places.sqlite", {"moz_historyvisits", "moz_annos"}},
        {".config/opera/History", {"urls", "visits", "downloads", "downloads_url_chains", "keyword_search_terms"}},
        {".config/opera/Login Data", {"logins"}},
        {"Library/Safari/History.db", {"history_items", "history_visits"}},
    };
    for (const auto &database : emptied)
        for (const std::string &table : database.tables)
            EXPECT_EQ(sqlite_fixture::rows(fixture.at(database.database), table), 0)
                << database.database << " " << table;
}

TEST_F(Cleaning, OnlyTickedKindsOfTickedBrowsersAreCleaned)
{
    BrowserList list = scan();
    BrowserNode &chrome = *findNode(list, "Google Chrome");
    // Unticking one kind leaves Chrome partly ticked (isSelect 2), so only its remaining kinds are
    // cleaned; clicking the Opera node unticks the whole browser.
    BrowserTicks::click(*findKind(chrome, "Caches"));
    ASSERT_EQ(chrome.isSelect, 2);
    BrowserNode &opera = *findNode(list, "Opera");
    BrowserTicks::click(opera);
    ASSERT_EQ(opera.isSelect, 0);
    clean(list);
    EXPECT_EQ(chrome.isSelect, 0);
    // Caches was unticked, so its size text and files stay; Cookies was still ticked and is
    // emptied.
    EXPECT_EQ(findKind(chrome, "Caches")->size, "5.00 KB");
    EXPECT_TRUE(there(fixture.at(".cache/google-chrome/Default/Cache/a")));
    EXPECT_EQ(findKind(chrome, "Cookies")->size, "0 Item");
    EXPECT_EQ(findKind(opera, "Session")->size, "3.00 KB");
    EXPECT_TRUE(there(fixture.at(".config/opera/Sessions/Session_a")));
    EXPECT_EQ(sqlite_fixture::rows(fixture.at(".config/opera/History"), "urls"), 4);
}

TEST_F(Cleaning, SafariThatCannotBeWrittenIsLeftAloneWithOneNotice)
{
    // A second Safari-family entry is added. With the shared folder unwritable, the unticked
    // Safari.app and the ticked Preview give one notice in all. Preview stays ticked with its data
    // still counted, and other browsers are still cleaned.
    fixture.entry("preview.desktop", "Safari Technology Preview");
    BrowserList list = scan();
    BrowserTicks::click(*findNode(list, "Safari.app")); // unticked Safari is still announced
    safariWritable = false;
    clean(list);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(findNode(list, "Safari.app")->isSelect, 0);
    EXPECT_EQ(findNode(list, "Safari Technology Preview")->isSelect, 1);
    EXPECT_EQ(findKind(*findNode(list, "Safari Technology Preview"), "Cookies")->size, "3 Items");
    EXPECT_TRUE(there(fixture.at("Library/Safari/LocalStorage/one")));
    EXPECT_EQ(findNode(list, "Google Chrome")->isSelect, 0);
    EXPECT_FALSE(there(fixture.at(".cache/google-chrome/Default/Cache")));
}

TEST_F(Cleaning, WhatCannotBeCleanedStaysTickedWithWhatIsLeft)
{
    TempTree outside;
    outside.sizedFile("canary/keep", 64);
    Canary canary(outside.path("canary"));
    BrowserList list = scan();
    // The browser holds its cookie database; the cache folder became a link between scan and clean.
    const std::string cookies = fixture.at(".config/google-chrome/Default/Network/Cookies");
    sqlite3 *browser = nullptr;
    ASSERT_EQ(sqlite3_open(cookies.c_str(), &browser), SQLITE_OK);
    // An exclusive transaction stops the cleaner's connection from reading or writing the cookie
    // database until the rollback after clean().
    ASSERT_EQ(sqlite3_exec(browser, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string cache = fixture.at(".cache/google-chrome/Default/Cache");
    // Moving the cache aside and putting a link to the canary at its path means a cleaner that
    // followed links would reach files outside the home.
    ASSERT_EQ(rename(cache.c_str(), (cache + ".old").c_str()), 0);
    ASSERT_EQ(symlink(outside.path("canary").c_str(), cache.c_str()), 0);

    clean(list);
    // The lock is released before rows are counted, and the rollback leaves the five rows
    // untouched.
    sqlite3_exec(browser, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(browser);
    const BrowserNode &chrome = *findNode(list, "Google Chrome");
    // Kinds that could not be cleaned stay ticked, so Chrome remains partly ticked, while the
    // Session kind, which could be cleaned, reads "0 byte".
    EXPECT_EQ(chrome.isSelect, 2);
    EXPECT_EQ(findKind(chrome, "Cookies")->isSelect, 1);
    EXPECT_EQ(findKind(chrome, "Cookies")->size, "0 Item"); // locked: nothing can be counted
    EXPECT_EQ(sqlite_fixture::rows(cookies, "cookies"), 5);
    EXPECT_EQ(findKind(chrome, "Caches")->isSelect, 1);
    EXPECT_TRUE(canary.unchanged());
    EXPECT_TRUE(there(cache));
    EXPECT_EQ(findKind(chrome, "Session")->size, "0 byte");
}

TEST_F(Cleaning, FirefoxWithoutAProfileTouchesNothing)
{
    // With every Firefox profile folder and the Mozilla cache gone, the stray files directly under
    // .mozilla/firefox belong to no profile, and the canary over the whole tree requires that
    // nothing changes.
    for (const char *folder : {".mozilla/firefox/zzz.default-esr", ".mozilla/firefox/aaa.default", ".cache/mozilla"})
        ASSERT_TRUE(QDir(QString::fromStdString(fixture.at(folder))).removeRecursively());
    fixture.tree.sizedFile("home/u/.mozilla/firefox/cookies.sqlite", 999);
    fixture.tree.sizedFile("home/u/.mozilla/firefox/sessionstore.jsonlz4", 99);
    Canary canary(fixture.tree.root());
    BrowserList list = scan();
    for (const auto &browser : list)
        if (!browser->name.contains("Firefox"))
            BrowserTicks::click(*browser);
    clean(list);
    EXPECT_TRUE(canary.unchanged());
    EXPECT_EQ(findNode(list, "Firefox ESR")->isSelect, 0);
}

TEST_F(Cleaning, AnImmutableSessionFileIsFreedAndRemoved)
{
    const std::string file = fixture.at(".config/google-chrome/Default/Sessions/Session_1");
    if (!setImmutable(file, true))
        GTEST_SKIP() << "this file system or user cannot set the immutable flag";
    BrowserList list = scan();
    for (const auto &browser : list)
        if (browser->name != "Google Chrome")
            BrowserTicks::click(*browser);
    clean(list);
    const bool removed = !there(file);
    // A file that is still immutable could not be deleted with the temporary tree, so the flag is
    // cleared before the expectation can fail.
    if (!removed)
        setImmutable(file, false);
    EXPECT_TRUE(removed);
    EXPECT_EQ(findKind(*findNode(list, "Google Chrome"), "Session")->size, "0 byte");
}
