/*
 * Checks how autostart entries are listed, added, removed and watched, using a fixture that lays
 * out a user folder and system folders as files in a temporary tree. Each test writes desktop
 * files with TempTree, then calls a listing, adding or removal function. It checks the returned
 * error, which is a PathError carrying an errno-style code and a path, the resulting folder
 * contents and, where relevant, the fixture's log lines. The helpers read files without aborting
 * on failure, so a bad state shows up as a failed expectation rather than a crash.
 */
#include "AutostartFixture.h"

#include "platform/DesktopEntry.h"
#include "startup/AutostartEntries.h"
#include "startup/LoginItemsWatcher.h"
#include "support/Nobody.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Records a failure when listing fails, and returns an empty vector if no list was produced, so
// later size checks fail instead of throwing from value().
std::vector<LoginItem> list(const AutostartFolders &folders)
{
    std::optional<std::vector<LoginItem>> items;
    EXPECT_EQ(copyAutostartItems(folders, items).error, 0);
    return items.value_or(std::vector<LoginItem>{});
}

// A missing or unreadable file reads as an empty string, which then fails the caller's comparison.
std::string read(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// If the file cannot be opened or parsed, this records the failure and falls back to a minimal
// entry, so callers can still call value() on the result.
platform::DesktopEntry entryAt(const std::string &path)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    const auto entry = platform::DesktopEntry::parse(file.readAll());
    EXPECT_TRUE(entry.has_value()) << path;
    return entry.value_or(*platform::DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=x\n"));
}

// gtest builds a new fixture object for each TEST_F, so every test starts with its own
// AutostartFixture.
class AutostartEntries : public ::testing::Test {
protected:
    AutostartFixture fixture;
};

} // namespace

// Nothing is created under the user folder, yet listing succeeds with a present, empty list rather
// than an error or no list.
TEST_F(AutostartEntries, MissingFolderIsAnEmptyList)
{
    std::optional<std::vector<LoginItem>> items;
    EXPECT_EQ(copyAutostartItems(fixture.folders, items).error, 0);
    ASSERT_TRUE(items.has_value());
    EXPECT_TRUE(items->empty());
}

TEST_F(AutostartEntries, ListsWellFormedEntriesInFileNameOrder)
{
    TempTree &t = fixture.tree;
    // The application file lives outside the autostart folder, and a copy of its bytes is placed
    // in autostart below, so the listed path must lead back to the original.
    const std::string editor = fixture.application("org.example.Editor.desktop", "Editor");
    const std::string vendorFile = t.file("opt/vendor/agent", "#!/bin/sh\n");
    const std::string missing = t.path("opt/vendor/gone");
    // Made out of order: the listing sorts by file name.
    t.file("config/autostart/g-own.desktop", "[Desktop Entry]\nType=Application\nName=Own\nExec=own\n");
    t.file("config/autostart/f-hidden.desktop",
           "[Desktop Entry]\nType=Application\nName=Tray\nExec=tray\nX-Pumicor-StartHidden=true\nX-Pumicor-Path="
               + vendorFile + "\n");
    t.file("config/autostart/e-malformed.desktop", "Name=No group\n");
    t.file("config/autostart/d-deleted.desktop",
           "[Desktop Entry]\nType=Application\nName=Off\nExec=off\nHidden=true\n");
    t.file("config/autostart/c-missing.desktop",
           "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\nX-Pumicor-Path=" + missing + "\n");
    t.file("config/autostart/b-vendor.desktop",
           "[Desktop Entry]\nType=Application\nName=Agent\nExec=agent\nX-Pumicor-Path=" + vendorFile + "\n");
    t.file("config/autostart/org.example.Editor.desktop", read(editor));
    t.file("config/autostart/notes.txt", "not an entry");
    t.folder("config/autostart/folder.desktop");
    // Neither a pipe nor a link to one may hold the listing.
    ASSERT_EQ(::mkfifo(t.path("config/autostart/h-pipe.desktop").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(t.path("pipe").c_str(), 0600), 0);
    t.link("config/autostart/i-pipe-link.desktop", t.path("pipe"));

    const std::vector<LoginItem> items = list(fixture.folders);
    // Of the eleven names, five survive, in file-name order: b-vendor, c-missing, f-hidden, g-own
    // and org.example.Editor. The malformed, deleted, non-desktop, folder and pipe names are
    // dropped.
    ASSERT_EQ(items.size(), 5u);
    // An entry's listed path is its X-Pumicor-Path even when that file is gone (c-missing). g-own
    // has no such key and lists as itself. The copied editor entry leads back to the application
    // file.
    const std::vector<std::pair<std::string, bool>> expected = {{vendorFile, false},
                                                                {missing, false},
                                                                {vendorFile, true},
                                                                {fixture.autostart("g-own.desktop"), false},
                                                                {editor, false}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(autostartPath(items[i].url), expected[i].first) << i;
        EXPECT_EQ(items[i].hidden, expected[i].second) << i;
    }
    EXPECT_EQ(items[4].fileName, "org.example.Editor.desktop");
    const QStringList lines = fixture.services.log->lines();
    // The test expects exactly two malformed-entry log lines and one deleted-entry line; the
    // joined log is printed to help when the count is off.
    EXPECT_EQ(lines.filter("Skipping malformed autostart entry").size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("Skipping deleted autostart entry").size(), 1);
}

TEST_F(AutostartEntries, AddedPathsReadBackExactlyAndStartTheRightProgram)
{
    // Validation is optional, so a machine without the validator still runs every other check.
    const bool validate = !QStandardPaths::findExecutable("desktop-file-validate").isEmpty();
    if (!validate)
        std::cout << "desktop-file-validate is missing (desktop-file-utils): entries are not validated\n";
    struct Case {
        std::string name;
        bool executable;
    };
    // Each name carries a character that desktop-file Exec quoting must escape. Executable targets
    // are expected to run directly, and the others through xdg-open.
    const Case cases[] = {{"with space", false},  {"quote\"d", true},    {"dollar$HOME", false}, {"back`tick`", true},
                          {"back\\slash", false}, {"per%cent %U", true}, {"new\nline", false},   {" lead", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fixture.tree.file("files/" + c.name, "x");
        if (c.executable)
            ::chmod(path.c_str(), 0755);
        // The generated entry name is not predicted, so it is found by removing the names that
        // existed before the add, which must leave exactly one.
        const QStringList before = fixture.entries();
        ASSERT_EQ(addAutostartUrlAtEnd(fixture.folders, autostartFileUrl(path), false).error, 0);
        QStringList added = fixture.entries();
        for (const QString &name : before)
            added.removeOne(name);
        ASSERT_EQ(added.size(), 1);
        const std::string file = fixture.autostart(added.first().toStdString());

        const std::vector<LoginItem> items = list(fixture.folders);
        ASSERT_FALSE(items.empty());
        const auto found = std::find_if(items.begin(), items.end(), [&](const LoginItem &item) {
            return item.fileName == added.first().toStdString();
        });
        ASSERT_NE(found, items.end());
        EXPECT_EQ(autostartPath(found->url), path);
        EXPECT_FALSE(found->hidden);

        const QStringList expected = c.executable ? QStringList{QString::fromStdString(path)}
                                                  : QStringList{"xdg-open", QString::fromStdString(path)};
        // Parsing Exec back must give the exact original path as a single argument, whatever
        // characters it contains.
        EXPECT_EQ(execArguments(entryAt(file).value("Exec")), expected);
        if (validate) {
            QProcess check;
            // The "--" keeps a file name that starts with a dash from being read as an option.
            check.start("desktop-file-validate", {"--", QString::fromStdString(file)});
            ASSERT_TRUE(check.waitForFinished(10000));
            EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
            // The validator can print warnings and still exit 0, so empty output is also required.
            EXPECT_EQ(check.readAllStandardOutput(), "") << read(file);
        }
    }
}

TEST_F(AutostartEntries, ChosenApplicationEntryIsCopiedAndReadsBackAsItself)
{
    // The source entry has Hidden=false and an action group, so the test can see which keys are
    // dropped in the copy and which groups are kept.
    const std::string editor = fixture.tree.file(
        "system/applications/org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\nHidden=false\n\n[Desktop Action new]\nName=New\n"
        "Exec=editor --new\n");
    // The third argument is true here, and the item reads back with hidden set; in the other add
    // tests it is false and reads back not hidden.
    ASSERT_EQ(addAutostartUrlAtEnd(fixture.folders, autostartFileUrl(editor), true).error, 0);
    ASSERT_EQ(fixture.entries(), QStringList{"org.example.Editor.desktop"});
    const platform::DesktopEntry copy = entryAt(fixture.autostart("org.example.Editor.desktop"));
    EXPECT_EQ(copy.value("Exec"), "editor %F");
    // The copy drops the source's Hidden=false key, so the value comes back empty.
    EXPECT_TRUE(copy.value("Hidden").isEmpty());
    EXPECT_NE(read(fixture.autostart("org.example.Editor.desktop")).find("[Desktop Action new]"), std::string::npos);
    const std::vector<LoginItem> items = list(fixture.folders);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(autostartPath(items[0].url), editor);
    EXPECT_TRUE(items[0].hidden);
}

TEST_F(AutostartEntries, MissingPathIsNotFoundAndWritesNothing)
{
    const std::string missing = fixture.tree.path("nothing-here");
    // A missing file gives ENOENT naming that path, and a non-file URL gives ENOENT as well.
    // Neither call creates the autostart folder.
    EXPECT_EQ(addAutostartUrlAtEnd(fixture.folders, autostartFileUrl(missing), false),
              (platform::PathError{ENOENT, missing}));
    EXPECT_EQ(addAutostartUrlAtEnd(fixture.folders, QUrl("https://example.org/app"), false).error, ENOENT);
    EXPECT_FALSE(fs::exists(fixture.autostart()));
}

TEST_F(AutostartEntries, AddingNeverOverwrites)
{
    // An existing tool.desktop holds the plain name, so the two adds of bin/tool become tool-2 and
    // tool-3, and the user's own file keeps its exact bytes.
    const std::string own =
        fixture.tree.file("config/autostart/tool.desktop", "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n");
    const std::string before = read(own);
    const std::string path = fixture.tree.file("bin/tool", "x");
    ASSERT_EQ(addAutostartPathAtEnd(fixture.folders, path, false).error, 0);
    ASSERT_EQ(addAutostartPathAtEnd(fixture.folders, path, false).error, 0);
    EXPECT_EQ(fixture.entries(), (QStringList{"tool-2.desktop", "tool-3.desktop", "tool.desktop"}));
    EXPECT_EQ(read(own), before);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(QString::fromStdString(fixture.autostart()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              3);
}

TEST_F(AutostartEntries, RemovesTheListedFileOnly)
{
    TempTree &t = fixture.tree;
    const std::string entry = "[Desktop Entry]\nType=Application\nName=N\nExec=n\n";
    t.file("config/autostart/a.desktop", entry);
    t.file("config/autostart/b.desktop", entry);
    t.file("config/autostart/c.desktop", entry);
    const std::string target = t.file("outside/linked.desktop", entry);
    t.link("config/autostart/d.desktop", target);

    // Index 1 in the a, b, c, d listing is b.desktop. Index 7 is past the end and gives ENOENT.
    EXPECT_EQ(removeAutostartItemAt(fixture.folders, 1).error, 0);
    EXPECT_EQ(fixture.entries(), (QStringList{"a.desktop", "c.desktop", "d.desktop"}));
    EXPECT_EQ(removeAutostartItemAt(fixture.folders, 7).error, ENOENT);

    // The link goes, never what it points to.
    std::vector<LoginItem> items = list(fixture.folders);
    ASSERT_EQ(items.size(), 3u);
    // items[2] is the link d.desktop, since b is already gone.
    EXPECT_EQ(removeAutostartItem(fixture.folders, items[2]).error, 0);
    EXPECT_TRUE(fs::exists(target));

    // An entry replaced after the listing is not the one listed: it stays.
    fs::remove(fixture.autostart("c.desktop"));
    t.file("config/autostart/c.desktop", entry + "Comment=new\n");
    EXPECT_EQ(removeAutostartItem(fixture.folders, items[1]),
              (platform::PathError{ESTALE, fixture.autostart("c.desktop")}));
    EXPECT_TRUE(fs::exists(fixture.autostart("c.desktop")));
    // So is an autostart folder that another took the place of.
    fs::rename(fixture.autostart(), t.path("config/old-autostart"));
    t.file("config/autostart/a.desktop", entry);
    EXPECT_EQ(removeAutostartItem(fixture.folders, items[0]), (platform::PathError{ESTALE, fixture.autostart()}));
    EXPECT_TRUE(fs::exists(fixture.autostart("a.desktop")));
}

TEST_F(AutostartEntries, AnAutostartFolderThatIsALinkIsListedAndRemovedFrom)
{
    // As a dotfile manager leaves it: the user's autostart folder links to one of its own.
    TempTree &t = fixture.tree;
    const std::string own =
        t.file("dotfiles/autostart/own.desktop", "[Desktop Entry]\nType=Application\nName=Own\nExec=own\n");
    // The user folder is a symlink, so listing follows it, and removing deletes the file in the
    // linked-to folder.
    t.link("config/autostart", t.path("dotfiles/autostart"));
    const std::vector<LoginItem> items = list(fixture.folders);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].fileName, "own.desktop");
    EXPECT_EQ(removeAutostartItem(fixture.folders, items[0]).error, 0);
    EXPECT_FALSE(fs::exists(own));
}

namespace {

// Every file of a folder with the digest of its bytes, by name.
std::map<std::string, QByteArray> checksums(const std::string &folder)
{
    // The map is keyed by file name and holds the SHA-256 of each file's bytes. Comparing two maps
    // catches edited, added and removed files.
    std::map<std::string, QByteArray> sums;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        sums[entry.path().filename().string()] = QCryptographicHash::hash(
            QByteArray::fromStdString(read(entry.path().string())), QCryptographicHash::Sha256);
    return sums;
}

} // namespace

// Writing in a folder that is not the user's own would change every user's startup items.
TEST_F(AutostartEntries, AFolderThatIsTheSystemsOrAnotherUsersTakesNoChange)
{
    TempTree &t = fixture.tree;
    t.file("etc/xdg/autostart/applet.desktop", "[Desktop Entry]\nType=Application\nName=Applet\nExec=applet\n");
    t.file("usr/etc/xdg/autostart/lower.desktop", "[Desktop Entry]\nType=Application\nName=Lower\nExec=lower\n");
    const std::string program = t.file("bin/tool", "#!/bin/sh\n");
    // Every refused change must return this exact code and the user folder path, whatever the
    // item.
    const platform::PathError refusal{autostartFolderRefused, fixture.folders.user};
    // Each check expects two listed items, applet and lower. Every removal and an add must be
    // refused, the folder must be byte-identical afterwards and the refusal must be logged.
    const auto refusesEveryChange = [&](const std::string &folder) {
        const std::map<std::string, QByteArray> before = checksums(folder);
        const std::vector<LoginItem> items = list(fixture.folders);
        EXPECT_EQ(items.size(), 2u);
        for (const LoginItem &item : items)
            EXPECT_EQ(removeAutostartItem(fixture.folders, item), refusal) << item.fileName;
        EXPECT_EQ(addAutostartPathAtEnd(fixture.folders, program, false), refusal);
        EXPECT_EQ(checksums(folder), before) << "byte for byte, and nothing added";
        EXPECT_EQ(list(fixture.folders).size(), 2u);
        EXPECT_FALSE(fixture.services.log->lines().filter("Refusing to change the autostart folder").isEmpty());
    };

    // Linked to the system's own folder: every entry seems to be the user's.
    t.folder("config");
    // With the user folder linked to the system folder, the system's entries look like the user's
    // own.
    t.link("config/autostart", t.path("etc/xdg/autostart"));
    refusesEveryChange(t.path("etc/xdg/autostart"));

    // fs::remove deletes the symlink, not the system folder it points to. A real folder then holds
    // an applet.desktop that overrides the system's, so the listing still has two items.
    fs::remove(fixture.autostart());
    t.file("config/autostart/applet.desktop", "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n");
    if (!runningAsRoot()) {
        std::cout << "not root: a folder another user owns cannot be made\n";
        return;
    }
    // Only root can hand the folder to uid 65534, which makes it another user's folder.
    ASSERT_EQ(::chown(fixture.autostart().c_str(), 65534, 65534), 0);
    refusesEveryChange(fixture.autostart());
}

TEST_F(AutostartEntries, WatcherMergesABurstIntoOneReport)
{
    // The config folder exists but autostart does not, so the watcher must pick up the folder
    // being created by the first add.
    fixture.tree.folder("config");
    LoginItemsWatcher watcher(fixture.deps());
    QSignalSpy reports(&watcher, &LoginItemsWatcher::loginItemsListDidChange);
    const std::string path = fixture.tree.file("bin/a", "x");
    ASSERT_EQ(addAutostartPathAtEnd(fixture.folders, path, false).error, 0); // creates the folder too
    ASSERT_EQ(addAutostartPathAtEnd(fixture.folders, path, false).error, 0);
    ASSERT_EQ(addAutostartPathAtEnd(fixture.folders, path, false).error, 0);
    // Three adds in a row must merge into a single report. wait() returns at the first one, and
    // the final count proves no others followed.
    ASSERT_TRUE(reports.wait(3000));
    // A later change gives the next report; the burst gave one.
    fixture.tree.file("config/autostart/a.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=b\n");
    // A count of 2 after this later write means the burst produced one report and the write
    // produced the second.
    ASSERT_TRUE(reports.wait(3000));
    EXPECT_EQ(reports.count(), 2);
}

namespace {

// This entry has no Name line; callers append one after Exec.
const std::string plain = "[Desktop Entry]\nType=Application\nExec=agent\n";

// The extra keys go after Exec, inside the same Desktop Entry group.
std::string named(const std::string &name, const std::string &extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=agent\n" + extra;
}

} // namespace

// The shapes a GNOME session finds in /etc/xdg/autostart and ~/.config/autostart.
TEST_F(AutostartEntries, TheEffectiveSetIsTheSystemsWithTheUsersOverridingByFileId)
{
    TempTree &t = fixture.tree;
    const std::string tool = t.file("bin/tool", "#!/bin/sh\n");
    ::chmod(tool.c_str(), 0755);
    struct Case {
        std::string id;
        std::string system, lowerSystem, user; // empty: no such file
        enum { Off, System, User, UserOverride } expected;
    };
    // A user file with the same id replaces the system's: "overridden" lists from the user folder
    // with overridesSystem set, and Hidden=true there removes the id entirely. A user
    // X-GNOME-Autostart-enabled=true re-enables a disabled system entry. OnlyShowIn, NotShowIn and
    // TryExec are judged for a GNOME session, and a missing TryExec program turns the entry off.
    const Case cases[] = {
        {"plain", named("Plain"), named("Lower"), {}, Case::System},
        {"lower-only", {}, named("Lower"), {}, Case::System},
        {"own", {}, {}, named("Own"), Case::User},
        {"overridden", named("System"), {}, named("User"), Case::UserOverride},
        {"switched-off", named("System"), {}, named("System", "Hidden=true\n"), Case::Off},
        {"gnome-disabled", named("Tracker", "X-GNOME-Autostart-enabled=false\n"), {}, {}, Case::Off},
        {"gnome-reenabled",
         named("Tracker", "X-GNOME-Autostart-enabled=false\n"),
         {},
         named("Tracker", "X-GNOME-Autostart-enabled=true\n"),
         Case::UserOverride},
        {"kde-only", named("KDE", "OnlyShowIn=KDE;\n"), {}, {}, Case::Off},
        {"gnome-and-xfce", named("Both", "OnlyShowIn=XFCE;GNOME;\n"), {}, {}, Case::System},
        {"not-in-gnome", named("NotGnome", "NotShowIn=GNOME;\n"), {}, {}, Case::Off},
        {"not-in-kde", named("NotKde", "NotShowIn=KDE;\n"), {}, {}, Case::System},
        {"tryexec-missing", named("Gone", "TryExec=" + t.path("bin/none") + "\n"), {}, {}, Case::Off},
        {"tryexec-present", named("There", "TryExec=" + tool + "\n"), {}, {}, Case::System},
    };
    for (const Case &c : cases) {
        if (!c.system.empty())
            t.file("etc/xdg/autostart/" + c.id + ".desktop", c.system);
        if (!c.lowerSystem.empty())
            t.file("usr/etc/xdg/autostart/" + c.id + ".desktop", c.lowerSystem);
        if (!c.user.empty())
            t.file("config/autostart/" + c.id + ".desktop", c.user);
    }
    const std::vector<LoginItem> items = list(fixture.folders);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const LoginItem &item) { return item.fileName == c.id + ".desktop"; });
        // An item must be listed exactly when the case is not Off.
        ASSERT_EQ(found != items.end(), c.expected != Case::Off);
        if (found == items.end())
            continue;
        // An overridden id appears once, as the user's file, never as both copies.
        EXPECT_EQ(std::count_if(items.begin(), items.end(),
                                [&](const LoginItem &item) { return item.fileName == found->fileName; }),
                  1);
        // "plain" exists in both system folders and lists from etc/xdg; "lower-only" falls back to
        // usr/etc/xdg.
        const std::string folder = c.expected == Case::System ? (c.system.empty() ? t.path("usr/etc/xdg/autostart")
                                                                                  : t.path("etc/xdg/autostart"))
                                                              : fixture.autostart();
        EXPECT_EQ(autostartPath(found->url), folder + '/' + found->fileName);
        EXPECT_EQ(found->system, c.expected == Case::System);
        EXPECT_EQ(found->overridesSystem, c.expected == Case::UserOverride);
    }
}

TEST_F(AutostartEntries, RemovingNeverSwitchesTheSystemsEntryBackOn)
{
    TempTree &t = fixture.tree;
    struct Case {
        std::string id;
        std::string system, user;
        std::string expectedUser; // empty: no user entry afterwards
    };
    // The comment line, the localized key and the action group's own Hidden=false must all survive
    // the rewrite.
    const std::string withGroups = "# kept\n[Desktop Entry]\nType=Application\nName=Applet\nExec=applet\nHidden=false\n"
                                   "Comment[de]=Hallo\n\n[Desktop Action x]\nHidden=false\nExec=x\n";
    // system-only gains a user copy with Hidden=true placed right after the group header. override
    // has its top-group Hidden=false replaced the same way, with the action group left alone.
    // user-only has its file deleted.
    const Case cases[] = {
        {"system-only",
         named("Applet"),
         {},
         "[Desktop Entry]\nHidden=true\nType=Application\nName=Applet\nExec=agent\n"},
        {"override", named("Applet"), withGroups,
         "# kept\n[Desktop Entry]\nHidden=true\nType=Application\nName=Applet\nExec=applet\nComment[de]=Hallo\n\n"
         "[Desktop Action x]\nHidden=false\nExec=x\n"},
        {"user-only", {}, named("Mine"), {}},
    };
    for (const Case &c : cases) {
        if (!c.system.empty())
            t.file("etc/xdg/autostart/" + c.id + ".desktop", c.system);
        if (!c.user.empty())
            t.file("config/autostart/" + c.id + ".desktop", c.user);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Listed again in each round, because earlier removals change what is listed.
        const std::vector<LoginItem> items = list(fixture.folders);
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const LoginItem &item) { return item.fileName == c.id + ".desktop"; });
        ASSERT_NE(found, items.end());
        EXPECT_EQ(removeAutostartItem(fixture.folders, *found).error, 0);
        const std::string user = fixture.autostart(c.id + ".desktop");
        EXPECT_EQ(fs::exists(user), !c.expectedUser.empty());
        if (!c.expectedUser.empty()) {
            EXPECT_EQ(read(user), c.expectedUser);
        }
        if (!c.system.empty()) {
            // Switching an entry off happens only in the user folder; the system file keeps its
            // exact bytes.
            EXPECT_EQ(read(fixture.systemAutostart(c.id + ".desktop")), c.system)
                << "the system's entry is never touched";
        }
        // Read again from the files, it stays off.
        const std::vector<LoginItem> after = list(fixture.folders);
        EXPECT_TRUE(std::none_of(after.begin(), after.end(),
                                 [&](const LoginItem &item) { return item.fileName == c.id + ".desktop"; }));
    }
    EXPECT_EQ(QDir(QString::fromStdString(fixture.autostart()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"override.desktop", "system-only.desktop"}))
        << "no temporary file is left behind";

    // A system entry changed since it was listed is not the one the user chose.
    t.file("etc/xdg/autostart/later.desktop", named("Later"));
    const std::vector<LoginItem> items = list(fixture.folders);
    ASSERT_EQ(items.size(), 1u);
    t.file("etc/xdg/autostart/later.desktop", named("Later", "Comment=new\n"));
    // The system entry changed after listing, so no override is written and the error is ESTALE.
    EXPECT_EQ(removeAutostartItem(fixture.folders, items[0]).error, ESTALE);
    EXPECT_FALSE(fs::exists(fixture.autostart("later.desktop")));
}

TEST_F(AutostartEntries, ARefusedChangeChangesNothingAndSaysSo)
{
    fixture.tree.file("etc/xdg/autostart/applet.desktop", plain + "Name=Applet\n");
    fixture.tree.file("config/autostart/mine.desktop", plain + "Name=Mine\n");
    // Mode 0555 leaves the user folder unwritable, so both removals must fail with EACCES,
    // including switching off the system entry, which needs a new user file. The lambda returns a
    // bool instead of using EXPECT so the death-test child can report through its exit code.
    const auto refused = [&] {
        ::chmod(fixture.autostart().c_str(), 0555);
        const std::vector<LoginItem> items = list(fixture.folders);
        bool ok = items.size() == 2;
        for (const LoginItem &item : items)
            ok = ok && removeAutostartItem(fixture.folders, item).error == EACCES;
        ok = ok && fixture.entries() == QStringList{"mine.desktop"} && list(fixture.folders).size() == 2;
        ::chmod(fixture.autostart().c_str(), 0755);
        return ok;
    };
    // Root ignores permission bits, so as root the check runs in an EXPECT_EXIT child that becomes
    // nobody first. std::_Exit ends the child without running destructors or atexit handlers.
    if (runningAsRoot())
        EXPECT_EXIT(
            {
                becomeNobody(fixture.tree.root());
                std::_Exit(refused() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "as uid 65534, for whom the read-only folder binds";
    else
        EXPECT_TRUE(refused());
}
