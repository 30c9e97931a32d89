/*
 * Checks BrowserScan: which desktop entries and .app folders count as browsers, the size and item
 * texts each kind of a full fixture home gets, that a missing profile names nothing, and how
 * KindRules fills path formats and item counts.
 */
#include "BrowserFixture.h"

#include "support/Doubles.h"

#include <QDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// Node names in list order, so comparisons check order and duplicates too.
QStringList names(const BrowserList &list)
{
    QStringList found;
    for (const auto &node : list)
        found << node->name;
    return found;
}

} // namespace

TEST(BrowserDiscovery, FindsBrowsersByNameInEveryFolderOnce)
{
    struct Case {
        const char *name;
        std::function<void(TempTree &)> make;
        QStringList expected;
    };
    // Writes a minimal Application entry; extra appends keys such as Hidden.
    const auto entry = [](TempTree &tree, const std::string &path, const std::string &name,
                          const std::string &extra = {}) {
        tree.file(path, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=x\n" + extra);
    };
    const Case cases[] = {
        {"nested vendor folder",
         [&](TempTree &t) { entry(t, "a/vendor/sub/google-chrome.desktop", "Google Chrome"); },
         {"Google Chrome"}},
        {"link loop",
         [&](TempTree &t) {
             // A link back to its own folder must not make the entry be found twice or the search
             // loop.
             entry(t, "a/opera.desktop", "Opera");
             t.link("a/loop", t.path("a"));
         },
         {"Opera"}},
        {"same browser in two folders",
         [&](TempTree &t) {
             // One entry in each folder, so the same name is found twice.
             entry(t, "a/firefox.desktop", "Firefox");
             entry(t, "b/firefox.desktop", "Firefox");
         },
         {"Firefox", "Firefox"}},
        {"two words in one name",
         [&](TempTree &t) { entry(t, "a/preview.desktop", "Safari Firefox Preview"); },
         {"Safari Firefox Preview", "Safari Firefox Preview"}},
        {"edition names",
         [&](TempTree &t) {
             // Only the capitalised name is a browser; "firefox" in lower case is not matched.
             entry(t, "a/esr.desktop", "Firefox ESR");
             entry(t, "a/lower.desktop", "firefox");
         },
         {"Firefox ESR"}},
        {"bundles are not searched inside",
         [&](TempTree &t) {
             // The .app folder is itself a browser, and the entry inside another .app is never
             // read.
             t.folder("a/Opera.app/Contents");
             entry(t, "a/Tool.app/Contents/chrome.desktop", "Google Chrome");
         },
         {"Opera.app"}},
        {"hidden entries and other types",
         [&](TempTree &t) {
             // Hidden entries and a Type=Link entry are both skipped.
             entry(t, "a/hidden.desktop", "Opera", "Hidden=true\n");
             t.file("a/link.desktop", "[Desktop Entry]\nType=Link\nName=Opera\nURL=x\n");
         },
         {}},
        {"missing folder", [](TempTree &) {}, {}},
    };
    for (const Case &c : cases) {
        TempTree tree;
        c.make(tree);
        InternetCleanupDeps deps;
        // The missing folder in the list must be passed over without error.
        deps.applicationFolders = {tree.path("a"), tree.path("b"), tree.path("missing")};
        deps.home = {tree.path("home/u"), "u"};
        const BrowserList found = BrowserScan(deps).scanBrowsers();
        EXPECT_EQ(names(found), c.expected) << c.name;
        // Every browser found starts ticked.
        for (const auto &browser : found)
            EXPECT_EQ(browser->isSelect, 1) << c.name;
    }
}

TEST(BrowserValues, EveryKindOfAFullHome)
{
    BrowserFixture fixture;
    const BrowserList found = BrowserScan(fixture.deps()).scanBrowsers();
    // Exactly these four browsers, in this order.
    ASSERT_EQ(names(found), QStringList({"Safari.app", "Google Chrome", "Opera", "Firefox ESR"}));
    // Sizes use 1000-byte units, so 1000 + 2000 bytes of session files read 3.00 KB and 3050 bytes
    // of caches read 3.05 KB; item counts read "0 Item" or "0 Items" depending on the kind.
    const std::map<QString, std::map<QString, QString>> expected = {
        {"Google Chrome",
         {{"Browsing History", "7 Items"},
          {"Caches", "5.00 KB"},
          {"Cookies", "5 Items"},
          {"Download History", "3 Items"},
          {"Save Password", "0 Item"},
          {"Session", "3.00 KB"}}},
        {"Firefox ESR",
         {{"Browsing History", "4 Items"},
          {"Caches", "3.05 KB"},
          {"Cookies", "700 byte"},
          {"Download History", "2 Items"},
          {"Save Password", "3 Items"},
          {"Session", "600 byte"}}},
        {"Opera",
         {{"Browsing History", "4 Items"},
          {"Caches", "2.50 KB"},
          {"Cookies", "1.50 KB"},
          {"Download History", "1 Items"},
          {"Save Password", "2 Items"},
          {"Session", "3.00 KB"}}},
        {"Safari.app",
         {{"Browsing History", "1 Items"},
          {"Caches", "300 byte"},
          {"Cookies", "3 Items"},
          {"Downloads History", "0 Items"},
          {"Form Values", "10 byte"},
          {"Session", "0 byte"}}},
    };
    for (const auto &[browserName, kinds] : expected) {
        const BrowserNode *browser = findNode(found, browserName);
        ASSERT_NE(browser, nullptr) << browserName.toStdString();
        // Six kinds per browser, no more.
        ASSERT_EQ(browser->kinds.size(), kinds.size()) << browserName.toStdString();
        for (const auto &[kindName, text] : kinds) {
            const BrowserNode *kind = findKind(*browser, kindName);
            ASSERT_NE(kind, nullptr) << kindName.toStdString();
            EXPECT_EQ(kind->size, text) << browserName.toStdString() << " / " << kindName.toStdString();
            EXPECT_EQ(kind->isSelect, 1);
            // Each kind points back to its browser.
            EXPECT_EQ(kind->parObj, browser);
        }
    }
    // Icons are set per kind.
    EXPECT_EQ(findKind(*findNode(found, "Safari.app"), "Form Values")->iconName, "icon_tabform");
    EXPECT_EQ(findKind(*findNode(found, "Opera"), "Caches")->iconName, "icon_caches");
}

TEST(BrowserValues, FirefoxWithoutAProfileNamesNothing)
{
    BrowserFixture fixture;
    // Files at the root of a path built from an empty profile must never be counted.
    fixture.tree.sizedFile("home/u/.mozilla/firefox/cookies.sqlite", 999);
    // With the profile folders and caches gone, profiles.ini still names a profile that no longer
    // exists.
    for (const char *folder : {".mozilla/firefox/zzz.default-esr", ".mozilla/firefox/aaa.default", ".cache/mozilla"})
        ASSERT_TRUE(QDir(QString::fromStdString(fixture.at(folder))).removeRecursively());
    const BrowserList found = BrowserScan(fixture.deps()).scanBrowsers();
    const BrowserNode *firefox = findNode(found, "Firefox ESR");
    ASSERT_NE(firefox, nullptr);
    for (const auto &kind : firefox->kinds) {
        EXPECT_TRUE(kind->size == "0 byte" || kind->size == "0 Item") << kind->name.toStdString();
        // Nor are any paths or databases left to clean.
        EXPECT_TRUE(kind->target.paths.empty()) << kind->name.toStdString();
        EXPECT_TRUE(kind->target.databases.empty());
    }
}

TEST(BrowserValues, PathFormatsAreFilledByTextOnly)
{
    // The user name holds printf-like text, to show that nothing is formatted.
    const KindRules::Home home{"/fixture/data/alice", "%s%n"};
    // A path starting with /home/%@ becomes the home folder itself.
    EXPECT_EQ(home.resolve("/home/%@/.config/x"), "/fixture/data/alice/.config/x");
    // Elsewhere %@ is replaced by the user name as text, and %d stays as written.
    EXPECT_EQ(home.resolve("/opt/%@/y%d"), "/opt/%s%n/y%d");
    // 0 reads "Item" or "Items" depending on the flag; any other count reads "Items", even 1.
    EXPECT_EQ(KindRules::itemsText(0, false), "0 Item");
    EXPECT_EQ(KindRules::itemsText(0, true), "0 Items");
    EXPECT_EQ(KindRules::itemsText(1, false), "1 Items");
}
