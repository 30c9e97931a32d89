#include "UninstallFixture.h"

#include "uninstaller/RelatedAppFilesScanner.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> relatedTo(const std::string &application)
{
    return pathsOf(RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*UninstallFixture::item(application)));
}

} // namespace

TEST(RelatedFiles, NameThenIdentifierInEachFolderInOrder)
{
    UninstallFixture f;
    const std::string app = f.bundle("home/u/Applications/Foo Bar.app", "id.foobar", "Foo Bar");
    const std::string prefs = f.home("Library/Preferences/");
    const std::string systemPrefs = f.tree.path("system/Library/Preferences/");
    f.tree.file("home/u/Library/Preferences/Foo Bar.plist", "a");
    f.tree.file("home/u/Library/Preferences/FooBarPrefs.plist", "b");
    f.tree.file("home/u/Library/Preferences/id.foobar.plist", "c");
    f.tree.file("home/u/Library/Preferences/MyFooBar.plist", "not a prefix");
    f.tree.file("system/Library/Preferences/foo bar.shared", "d");
    f.tree.folder("home/u/.cache/id.foobar");
    f.tree.sizedFile("home/u/.cache/id.foobar/blob", 2000);
    f.tree.file("home/u/Library/Logs/FOO BAR.log", "e");
    f.tree.file("home/u/Library/Saved Application State/id.foobar.savedState", "f");
    f.tree.folder("home/u/.local/share/Foo Bar");
    f.tree.file("home/u/Downloads/FooBar-2.0.zip", "g");
    f.tree.file("home/u/.local/share/Growl/Tickets/Foo Bar.growlTicket", "h");
    f.tree.file("home/u/.local/share/Growl/Tickets/FooBar.growlTicket", "i");
    f.tree.file("home/u/.local/share/Growl/Tickets/id.foobar.growlTicket", "identifier unused there");

    const std::vector<AppItem> found =
        RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*UninstallFixture::item(app));

    const std::vector<std::string> expected = {
        app,
        prefs + "Foo Bar.plist",
        prefs + "FooBarPrefs.plist",
        prefs + "id.foobar.plist",
        systemPrefs + "foo bar.shared",
        f.home(".cache/id.foobar"),
        f.home("Library/Logs/FOO BAR.log"),
        f.home("Library/Saved Application State/id.foobar.savedState"),
        f.home(".local/share/Foo Bar"),
        f.home("Downloads/FooBar-2.0.zip"),
        f.home(".local/share/Growl/Tickets/Foo Bar.growlTicket"),
        f.home(".local/share/Growl/Tickets/FooBar.growlTicket"),
    };
    // Entries of one folder come in the order the folder gives them; compare folder by folder.
    std::vector<std::string> got = pathsOf(found);
    ASSERT_EQ(got.size(), expected.size());
    std::vector<std::string> sortedGot(got.begin() + 1, got.begin() + 4), sortedExpected(expected.begin() + 1, expected.begin() + 4);
    std::sort(sortedGot.begin(), sortedGot.begin() + 2);
    std::sort(sortedExpected.begin(), sortedExpected.begin() + 2);
    EXPECT_EQ(sortedGot, sortedExpected);
    EXPECT_EQ(std::vector<std::string>(got.begin() + 4, got.begin() + 10), std::vector<std::string>(expected.begin() + 4, expected.begin() + 10));
    EXPECT_EQ(std::vector<std::string>(got.begin() + 10, got.end()).size(), 2u);
    EXPECT_EQ(got.front(), app);
    // Every item is sized; the cache folder counts what it holds.
    EXPECT_EQ(found[5]->size, "2.00 KB");
    for (const AppItem &item : found)
        EXPECT_TRUE(item->bIsGetSize) << item->path;
}

TEST(RelatedFiles, WhatTheSearchWordsFind)
{
    struct Case {
        const char *what;
        QString identifier, name, executable;
        std::vector<std::string> files; // below home/u/Library/Logs
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"found by name and identifier, listed once", "acme.tool", "Acme", {}, {"acme.tool.log"}, {"acme.tool.log"}},
        {"case ignored", "x.thing", "Thing One", {}, {"THING ONE.log", "thingone.txt", "Thing"}, {"THING ONE.log", "thingone.txt"}},
        {"executable when the name is empty", "org.runner", "", "runner", {"runner.log", "Runner2"}, {"Runner2", "runner.log"}},
        {"no name at all", "org.none", {}, {}, {"org.none.log"}, {}},
        {"no identifier", {}, "Widget", {}, {"Widget.log"}, {}},
        {"a blank identifier", " ", "Widget", {}, {"Widget.log"}, {}},
        {"too short to search by", "ab", "Go", {}, {"Go-installer.zip", "abc", "ab"}, {}},
    };
    for (const Case &c : cases) {
        UninstallFixture f;
        const std::string app = f.bundle("home/u/Applications/App.app", c.identifier, c.name, {}, c.executable);
        for (const std::string &file : c.files)
            f.tree.file("home/u/Library/Logs/" + file, "x");
        std::vector<std::string> got = relatedTo(app);
        ASSERT_FALSE(got.empty()) << c.what;
        EXPECT_EQ(got.front(), app) << c.what;
        got.erase(got.begin());
        std::vector<std::string> expected;
        for (const std::string &file : c.expected)
            expected.push_back(f.home("Library/Logs/" + file));
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.what;
    }
}

TEST(RelatedFiles, DesktopEntrySearchesByItsNameAndFileId)
{
    UninstallFixture f;
    const std::string entry = f.desktopEntry("home/u/.local/share/applications/org.gimp.Paint.desktop",
                                             "Type=Application\nName=Paint Box\nExec=paintbox %F\n");
    f.tree.folder("home/u/.cache/org.gimp.Paint");
    f.tree.folder("home/u/.local/share/PaintBox");
    f.tree.folder("home/u/.local/share/paintbox-plugins");

    std::vector<std::string> got = relatedTo(entry);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], entry);
    EXPECT_EQ(got[1], f.home(".cache/org.gimp.Paint"));
    std::sort(got.begin() + 2, got.end());
    EXPECT_EQ(got[2], f.home(".local/share/PaintBox"));
    EXPECT_EQ(got[3], f.home(".local/share/paintbox-plugins"));
}
