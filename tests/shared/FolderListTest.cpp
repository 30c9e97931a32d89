/*
 * Tests the folder lists behind the junk categories, plus the user's standard folders. FakeFolders
 * moves the system root, the home folder, the uid, the user name and the mounts into a TempTree,
 * and apply() must run after any change to its roots. By index, the categories are caches and logs
 * (0), Flatpak and Snap caches (1), mail attachments (2), device backups (3), trashes (4) and
 * Xcode folders (5). Most tests cover the filesystem checks: links are never followed, and folders
 * must have the right owner, type and permissions. Other tests cover application naming, the order
 * of application folders, and the reading of the XDG and user-name environment.
 */
#include "shared/StandardPlaces.h"
#include "shared/XcodeJunkFolders.h"

#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using Paths = std::vector<std::string>;

namespace {

class FolderLists : public ::testing::Test {
protected:
    // Appends into an empty list, so the result is exactly what that category contributes.
    Paths category(int64_t index)
    {
        Paths paths;
        StandardPlaces::appendJunkRoots(index, paths);
        return paths;
    }
    std::string home(const std::string &relative) const { return fake.roots.home + relative; }
    std::string system(const std::string &relative) const { return fake.roots.systemRoot + relative; }

    ServicesScope scope;
    TempTree tree;
    FakeFolders fake{tree};
};

// Used where the list comes from reading a folder, whose entry order is not fixed.
Paths sorted(Paths paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

TEST_F(FolderLists, FixedCategoriesInOrderWhetherOrNotTheFoldersExist)
{
    // These five fixed roots are listed whether or not they exist on disk, in the order shown.
    EXPECT_EQ(category(0), (Paths{system("/Library/Caches"), home("/.cache"), system("/Library/Logs"),
                                  home("/Library/Logs"), system("/private/var/log")}));
    EXPECT_TRUE(category(2).empty()) << "no attachments folder";
    EXPECT_EQ(category(3), (Paths{home("/.local/share/MobileSync/Backup")}));
    const std::string userHome = fake.roots.home;
    const Paths xcode{
        userHome + "/Library/Developer/Xcode/DerivedData",       userHome + "/Library/Developer/Xcode/Archives",
        userHome + "/Library/Developer/Xcode/Products/",         userHome + "/Library/Developer/CoreSimulator/Devices/",
        userHome + "/Library/Developer/Xcode/iOS DeviceSupport", userHome + "/Library/Developer/XCPGDevices/"};
    EXPECT_EQ(category(5), xcode);
    // The Xcode category and getXcodeJunks give the same six paths in the same order.
    EXPECT_EQ(XcodeJunkFolders::getXcodeJunks(platform::StandardFolders(fake.roots)), xcode);
    // An index past the last category, or a negative one, gives an empty list rather than an
    // error.
    EXPECT_TRUE(category(6).empty());
    EXPECT_TRUE(category(-1).empty());
    EXPECT_TRUE(category(1).empty()) << "no Flatpak or Snap caches";
}

TEST_F(FolderLists, AppendsOnlyWhatTheListDoesNotHoldYet)
{
    // The existing ".cache" entry stays first. Two more calls add only the four missing roots, for
    // a total of 5.
    Paths paths{home("/.cache")};
    StandardPlaces::appendJunkRoots(0, paths);
    StandardPlaces::appendJunkRoots(0, paths);
    EXPECT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths.front(), home("/.cache"));

    // Pointing the cache home at the system caches folder makes two sources give one path, which
    // is listed once, so 5 becomes 4.
    fake.roots.cacheHome = system("/Library/Caches"); // one folder reached two ways
    fake.apply();
    EXPECT_EQ(category(0).size(), 4u);
}

// The cache folders themselves are the roots: their entries, files lying directly in them
// included, are the items.
TEST_F(FolderLists, AppJunkIsEachFlatpakAndSnapCacheFolder)
{
    // Only the Mail app's cache folder counts. Empty has no cache folder, Linked's cache is a
    // link, and stray-file is not a folder. For snaps, only common/.cache counts, not
    // current/.cache.
    tree.file("home/u/.var/app/org.example.Mail/cache/http.db", "1");
    tree.folder("home/u/.var/app/org.example.Mail/cache/two");
    tree.folder("home/u/.var/app/org.example.Empty/data"); // no cache folder
    tree.folder("elsewhere");
    tree.folder("home/u/.var/app/org.example.Linked");
    tree.link("home/u/.var/app/org.example.Linked/cache", tree.path("elsewhere")); // never followed
    tree.file("home/u/.var/app/stray-file", "x");
    tree.folder("home/u/snap/editor/common/.cache/fontconfig");
    tree.folder("home/u/snap/editor/current/.cache/not-the-common-one");

    EXPECT_EQ(sorted(category(1)),
              (Paths{home("/.var/app/org.example.Mail/cache"), home("/snap/editor/common/.cache")}));
}

TEST_F(FolderLists, AppJunkFoldersAreNamedAfterTheirApplication)
{
    // The owner's name comes from the desktop entry's plain Name key. The localised Name[de] is
    // not used.
    tree.file("home/u/.local/share/flatpak/exports/share/applications/org.mozilla.firefox.desktop",
              "[Desktop Entry]\nType=Application\nName=Firefox\nName[de]=Feuerfuchs\nExec=firefox\n");
    tree.file("system/var/lib/snapd/desktop/applications/spotify_spotify.desktop",
              "[Desktop Entry]\nType=Application\nName=Spotify\nExec=spotify\n");
    // Flatpak looks for "<id>.desktop" in the exports and Snap looks for "<snap>_<snap>.desktop".
    // With no entry, the app id or snap folder name is used. Paths that are not exactly a cache
    // root give a null string.
    const struct {
        std::string folder;
        QString owner;
    } cases[] = {
        {home("/.var/app/org.mozilla.firefox/cache"), QStringLiteral("Firefox")},
        {home("/.var/app/org.example.NoEntry/cache"), QStringLiteral("org.example.NoEntry")},
        {home("/snap/spotify/common/.cache"), QStringLiteral("Spotify")},
        {home("/snap/editor/common/.cache"), QStringLiteral("editor")},
        {home("/.var/app/org.mozilla.firefox/cache/fontconfig"), QString()}, // one level too deep
        {home("/.var/app/cache"), QString()},
        {home("/.cache"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StandardPlaces::appJunkOwner(c.folder), c.owner) << c.folder;
}

TEST_F(FolderLists, EmailAttachmentsOnlyFromTheUsersOwnMozillaFolder)
{
    // The uid must match the test's own uid, because the attachments folder is accepted only when
    // owned by the user. Its name comes from the user name, here mozilla_u0.
    fake.roots.uid = geteuid();
    fake.apply();
    const std::string own = tree.path("tmp/mozilla_u0");
    EXPECT_TRUE(category(2).empty()) << "missing";

    tree.folder("tmp/mozilla_u0");
    tree.file("tmp/mozilla_u0/invoice.pdf", "%PDF");
    EXPECT_EQ(category(2), Paths{own});

    // The folder is unchanged, but the expected owner now differs from the real one, so the folder
    // is rejected.
    fake.roots.uid = geteuid() + 1; // the same folder, made by someone else
    fake.apply();
    EXPECT_TRUE(category(2).empty()) << "another user's folder";

    fake.roots.uid = geteuid();
    fake.roots.userName = "v";
    fake.apply();
    tree.folder("tmp/elsewhere");
    // For user "v", mozilla_v0 is a link to a real folder and is still not listed.
    tree.link("tmp/mozilla_v0", tree.path("tmp/elsewhere"));
    EXPECT_TRUE(category(2).empty()) << "a link in its place";
}

TEST_F(FolderLists, TrashesOfHomeVolumesAndCloudContainersEachOnce)
{
    fake.roots.uid = geteuid();
    // Only mounts under these roots count as the user's volumes, so /boot and /media/other/NotMine
    // are not searched.
    fake.roots.externalVolumeRoots = {tree.path("media/u"), tree.path("run/media/u"), tree.path("mnt")};
    fake.apply();
    const std::string uid = std::to_string(geteuid());
    const std::string stick = tree.path("media/u/Stick"), mnt = tree.path("mnt");
    tree.folder("media/u/Stick/.Trash-" + uid + "/files");
    tree.folder("mnt/.Trash-" + uid + "/files");
    tree.folder("mnt/.Trash/" + uid + "/files");
    // A shared .Trash is used only if it is world-writable with the sticky bit set (mode 01777).
    chmod((mnt + "/.Trash").c_str(), 01777);
    // The tree helper takes paths relative to the tree root, so the root prefix and its slash are
    // cut off.
    tree.folder(home("/.local/share/Trash/files").substr(tree.root().size() + 1));
    fake.mounts->add("/boot");
    fake.mounts->add(stick, "vfat", {true, true, false, true});
    fake.mounts->add(mnt);
    fake.mounts->add("/media/other/NotMine");
    // A copy of the last volume is moved under run/media/u with a total size of zero. It must add
    // no trash.
    fake.mounts->volumes.push_back(fake.mounts->volumes.back());
    fake.mounts->volumes.back().mount.root = tree.path("run/media/u/Empty");
    fake.mounts->volumes.back().space.total = 0;

    const std::string cloud = "home/u/Library/Mobile Documents/";
    tree.folder(cloud + "com~apple~CloudDocs/.Trash");
    tree.folder(cloud + "iCloud~app~one/.Trash");
    // Containers without a .Trash folder, and plain files, are not listed.
    tree.folder(cloud + "no-trash/Documents");
    tree.file(cloud + "a-file", "x");

    const Paths paths = category(4);
    ASSERT_GE(paths.size(), 3u);
    ASSERT_GE(paths.size(), 4u);
    // The home trash comes first, then the volumes in mount order. On each volume the shared
    // .Trash/uid comes before the personal .Trash-uid. The cloud trashes follow, in folder order,
    // so they are compared after sorting.
    EXPECT_EQ(Paths(paths.begin(), paths.begin() + 4),
              (Paths{home("/.local/share/Trash/files"), stick + "/.Trash-" + uid + "/files",
                     mnt + "/.Trash/" + uid + "/files", mnt + "/.Trash-" + uid + "/files"}));
    EXPECT_EQ(sorted(Paths(paths.begin() + 4, paths.end())),
              (Paths{tree.path(cloud + "com~apple~CloudDocs/.Trash"), tree.path(cloud + "iCloud~app~one/.Trash")}));
}

// A trash is emptied only where it follows the trash rules: a prepared volume must not make
// the Trash Bin category list (and so delete) what a link there points at.
TEST_F(FolderLists, TrashesThatBreakTheTrashRulesAreSkipped)
{
    fake.roots.uid = geteuid();
    fake.roots.externalVolumeRoots = {tree.path("media")};
    fake.apply();
    const std::string uid = std::to_string(geteuid());
    tree.file("Documents/precious", "x");
    const std::string documents = tree.path("Documents");

    // Each case prepares one volume, mounts it, lists the trashes and unmounts it again. Its
    // folders stay on disk, but only the current mount is searched.
    struct Case {
        const char *volume;
        std::function<void(const std::string &top)> prepare;
        bool listed;
    };
    const Case cases[] = {
        {"good", [&](const std::string &top) { tree.folder(top + "/.Trash-" + uid + "/files"); }, true},
        {"trash-is-link", [&](const std::string &top) { tree.link(top + "/.Trash-" + uid, documents); }, false},
        {"files-is-link",
         [&](const std::string &top) {
             tree.folder(top + "/.Trash-" + uid);
             tree.link(top + "/.Trash-" + uid + "/files", documents);
         },
         false},
        {"files-is-file", [&](const std::string &top) { tree.file(top + "/.Trash-" + uid + "/files", "x"); }, false},
        {"shared-not-sticky", [&](const std::string &top) { tree.folder(top + "/.Trash/" + uid + "/files"); }, false},
        {"shared-is-link",
         [&](const std::string &top) {
             tree.folder("elsewhere/" + uid + "/files");
             chmod(tree.path("elsewhere").c_str(), 01777);
             tree.link(top + "/.Trash", tree.path("elsewhere"));
         },
         false},
        {"shared-uid-is-link",
         [&](const std::string &top) {
             tree.folder(top + "/.Trash");
             chmod(tree.path(top + "/.Trash").c_str(), 01777);
             tree.link(top + "/.Trash/" + uid, documents);
         },
         false},
    };
    for (const Case &c : cases) {
        const std::string top = std::string("media/") + c.volume;
        tree.folder(top);
        c.prepare(top);
        fake.mounts->add(tree.path(top));
        Paths paths;
        StandardPlaces::appendTrashPaths(paths);
        const bool listed = std::any_of(paths.begin(), paths.end(), [&](const std::string &path) {
            // The trailing "/" stops a volume's prefix from matching a sibling whose name starts
            // the same way.
            return path.rfind(tree.path(top) + "/", 0) == 0;
        });
        EXPECT_EQ(listed, c.listed) << c.volume;
        fake.mounts->volumes.pop_back();
    }
    EXPECT_TRUE(scope.log->lines().join('\n').contains("Trash skipped"));

    // Only root can give the folder away. Here .Trash-0 matches root's uid by name, but its owner
    // is uid 65534, so it is skipped.
    if (geteuid() == 0) { // a personal trash of another user
        tree.folder("media/theirs/.Trash-0/files");
        lchown(tree.path("media/theirs/.Trash-0").c_str(), 65534, 65534);
        fake.mounts->add(tree.path("media/theirs"));
        Paths paths;
        StandardPlaces::appendTrashPaths(paths);
        EXPECT_TRUE(std::none_of(paths.begin(), paths.end(),
                                 [&](const std::string &p) { return p.find("theirs") != std::string::npos; }));
    }
}

// A per-application trash follows the same rules as a volume's: every folder from the home
// down to ".Trash" a real one, checked by descriptor; a link at any level skips the trash.
TEST_F(FolderLists, ApplicationTrashesWithALinkAtAnyLevelAreSkipped)
{
    // These decoys under Documents each contain an "/app/.Trash". If any link in a case were
    // followed, the check would find a trash where none should be.
    tree.file("Documents/precious", "x");
    tree.folder("Documents/.Trash");
    tree.folder("Documents/Library/Mobile Documents/app/.Trash");
    const std::string documents = tree.path("Documents");
    const std::string library = "home/u/Library";
    struct Case {
        const char *what;
        std::function<void()> prepare;
        bool listed;
    };
    const Case cases[] = {
        {"real folders", [&] { tree.folder(library + "/Mobile Documents/app/.Trash"); }, true},
        {".Trash a link",
         [&] {
             tree.folder(library + "/Mobile Documents/app");
             tree.link(library + "/Mobile Documents/app/.Trash", documents);
         },
         false},
        {".Trash a file", [&] { tree.file(library + "/Mobile Documents/app/.Trash", "x"); }, false},
        {"container a link",
         [&] {
             tree.folder(library + "/Mobile Documents");
             tree.link(library + "/Mobile Documents/app", documents);
         },
         false},
        {"Mobile Documents a link",
         [&] {
             tree.folder(library);
             tree.link(library + "/Mobile Documents", documents + "/Library/Mobile Documents");
         },
         false},
        {"Library a link", [&] { tree.link(library, documents + "/Library"); }, false},
    };
    for (const Case &c : cases) {
        // Each case starts from a Library folder with nothing left over from the case before.
        std::filesystem::remove_all(tree.path(library));
        c.prepare();
        const std::vector<platform::TrashFolder> trashes = StandardPlaces::trashFolders();
        const auto found = std::find_if(trashes.begin(), trashes.end(), [&](const platform::TrashFolder &trash) {
            return trash.path.find("/app/.Trash") != std::string::npos;
        });
        EXPECT_EQ(found != trashes.end(), c.listed) << c.what;
        if (found != trashes.end()) {
            struct stat st {};
            ASSERT_EQ(lstat(found->path.c_str(), &st), 0);
            // The listed trash records the device and inode it had when checked. These must match
            // an lstat of the same path, so later use can detect a swap.
            EXPECT_EQ(found->root.device, st.st_dev) << "who it was when checked";
            EXPECT_EQ(found->root.inode, st.st_ino);
        }
    }
    EXPECT_TRUE(scope.log->lines().join('\n').contains("Trash skipped"));
}

TEST_F(FolderLists, ApplicationFolders)
{
    // Application folders come in a fixed order: user folders first, then the system ones.
    EXPECT_EQ(StandardPlaces::applicationFolders(),
              (Paths{home("/Applications"), home("/.local/share/applications"), system("/Applications"),
                     system("/usr/local/share/applications"), system("/usr/share/applications"),
                     system("/Network/Applications"), system("/Developer/Applications")}));
}

TEST(UserName, ThePlainNameOfTheEnvironmentElseTheAccountDatabase)
{
    // Account 0's name from the account database is the expected fallback for uid 0.
    const passwd *pw = getpwuid(0);
    ASSERT_NE(pw, nullptr);
    const std::string account = pw->pw_name;
    using platform::StandardFolders;
    EXPECT_EQ(StandardFolders::userNameFrom("alice", 0), "alice");
    // An unset, empty, "." or ".." name, or one containing "/", is not used as a user name. The
    // account database decides instead.
    for (const char *hostile : {(const char *)nullptr, "", ".", "..", "../../etc", "a/b"})
        EXPECT_EQ(StandardFolders::userNameFrom(hostile, 0), account) << (hostile ? hostile : "(unset)");
}

TEST(StandardFoldersOfTheUser, FollowTheXdgVariables)
{
    TempTree tree;
    const std::string home = tree.folder("h");
    // Entries in user-dirs.dirs are read with $HOME expanded to the HOME variable.
    tree.file("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                       "XDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n");
    // A relative XDG_DATA_HOME is ignored and the default under HOME applies. In XDG_DATA_DIRS,
    // empty and relative entries are dropped.
    const std::vector<std::pair<const char *, std::string>> env{{"HOME", home},
                                                                {"XDG_CACHE_HOME", tree.path("cache")},
                                                                {"XDG_DATA_HOME", "relative/ignored"},
                                                                {"XDG_CONFIG_HOME", tree.path("config")},
                                                                {"XDG_DATA_DIRS", "/opt/share::relative:/usr/share"}};
    std::vector<std::pair<const char *, QByteArray>> saved;
    for (const auto &[name, value] : env) {
        // The old values are saved so the environment can be restored. A null value means the
        // variable was unset and must be removed again.
        saved.emplace_back(name, qgetenv(name));
        qputenv(name, QByteArray::fromStdString(value));
    }
    const auto folders = platform::StandardFolders::forCurrentUser();
    for (const auto &[name, value] : saved)
        value.isNull() ? qunsetenv(name) : qputenv(name, value);

    using Kind = platform::StandardFolders::Kind;
    constexpr unsigned user = platform::StandardFolders::UserDomain;
    EXPECT_EQ(folders.search(Kind::Caches, user), (Paths{tree.path("cache")}));
    EXPECT_EQ(folders.search(Kind::ApplicationSupport, user), (Paths{home + "/.local/share"}));
    EXPECT_EQ(folders.search(Kind::Downloads, user), (Paths{home + "/Telechargements"}));
    // The local domain is not taken from the environment, so it stays the real /Library.
    EXPECT_EQ(folders.search(Kind::Library, platform::StandardFolders::LocalDomain), (Paths{"/Library"}));
    EXPECT_EQ(folders.roots().dataDirs, (Paths{"/opt/share", "/usr/share"}));
    // The home trash sits under HOME's .local/share, because the relative XDG_DATA_HOME was
    // ignored.
    EXPECT_EQ(folders.homeTrash(), home + "/.local/share/Trash/files");
}
