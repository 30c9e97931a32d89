/*
 * Checks the folder lists CommUti builds for each cleanup category, along with its application,
 * widget and plugin lists, and the user-name and XDG lookups of platform::StandardFolders. The
 * FolderLists fixture sets up service doubles through ServicesScope and a scratch tree through
 * TempTree. FakeFolders, built on that tree, supplies the roots (fake.roots) from which every
 * expected path is composed. Tests that need folders to exist create them in the tree before
 * asking. The last two tests run without the fixture and set real environment variables, which
 * they restore before asserting.
 */
#include "Public/CommUti.h"
#include "Public/GetXcodeJunks.h"

#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <pwd.h>

using Paths = std::vector<std::string>;

namespace {

class FolderLists : public ::testing::Test {
protected:
    // Starts from an empty list, so the result is exactly what folderPath appends for that one
    // index.
    Paths category(int64_t index)
    {
        Paths paths;
        CommUti::folderPath(index, paths);
        return paths;
    }
    // These join a relative path onto the fake roots, so expectations follow wherever FakeFolders
    // placed them.
    std::string home(const std::string &relative) const { return fake.roots.home + relative; }
    std::string system(const std::string &relative) const { return fake.roots.systemRoot + relative; }

    // Members are built in declaration order, so tree exists before fake{tree} uses it, and scope
    // is built first and destroyed last.
    ServicesScope scope;
    TempTree tree;
    FakeFolders fake{tree};
};

// Takes the list by value and returns a sorted copy; it is used where entries are read from a
// folder in no fixed order.
Paths sorted(Paths paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

// Categories 0, 2, 3 and 5 give fixed paths in the order the code appends them, and none of these
// folders exists in the tree. Indices 6 and -1 lie outside the known categories and give nothing.
// Category 1 lists entries found inside containers, so with no Containers folder it is empty.
TEST_F(FolderLists, FixedCategoriesInOrderWhetherOrNotTheFoldersExist)
{
    EXPECT_EQ(category(0), (Paths{system("/Library/Caches"), home("/.cache"), system("/Library/Logs"),
                                  home("/Library/Logs"), system("/private/var/log")}));
    EXPECT_EQ(category(2), (Paths{home("/Library/Containers/com.apple.mail/Data/Library/Mail Downloads")}));
    EXPECT_EQ(category(3), (Paths{home("/.local/share/MobileSync/Backup")}));
    // Category 5 sits under usersFolder + "/u", not under home, and getXcodeJunks must return the
    // same six paths in the same order.
    const std::string users = fake.roots.usersFolder + "/u";
    const Paths xcode{users + "/Library/Developer/Xcode/DerivedData", users + "/Library/Developer/Xcode/Archives",
                      users + "/Library/Developer/Xcode/Products/", users + "/Library/Developer/CoreSimulator/Devices/",
                      users + "/Library/Developer/Xcode/iOS DeviceSupport", users + "/Library/Developer/XCPGDevices/"};
    EXPECT_EQ(category(5), xcode);
    EXPECT_EQ(GetXcodeJunks::getXcodeJunks(), xcode);
    EXPECT_TRUE(category(6).empty());
    EXPECT_TRUE(category(-1).empty());
    EXPECT_TRUE(category(1).empty()) << "no Containers folder";
}

// Paths already held are not appended again. Starting from the cache-home entry, two calls still
// leave five entries, and the starting entry stays at the front.
TEST_F(FolderLists, AppendsOnlyWhatTheListDoesNotHoldYet)
{
    Paths paths{home("/.cache")};
    CommUti::folderPath(0, paths);
    CommUti::folderPath(0, paths);
    EXPECT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths.front(), home("/.cache"));

    // Pointing cacheHome at the system caches folder makes two of category 0's sources the same
    // path, so a fresh list has four entries. apply() is needed for the changed root to take
    // effect.
    fake.roots.cacheHome = system("/Library/Caches"); // one folder reached two ways
    fake.apply();
    EXPECT_EQ(category(0).size(), 4u);
}

// Every entry inside a container's Data/Library/Caches is listed, whether it is a file, a folder
// or a dangling link. A container without Caches and a stray file beside the containers add
// nothing.
TEST_F(FolderLists, ContainerCachesListTheItemsInside)
{
    const std::string containers = "home/u/Library/Containers/";
    tree.file(containers + "a.app/Data/Library/Caches/one", "1");
    tree.folder(containers + "a.app/Data/Library/Caches/two");
    tree.link(containers + "a.app/Data/Library/Caches/three", "/nowhere");
    tree.folder(containers + "b.app/Data/Library"); // no Caches
    tree.file(containers + "stray-file", "x");

    const std::string caches = tree.path(containers + "a.app/Data/Library/Caches/");
    EXPECT_EQ(sorted(category(1)), (Paths{caches + "one", caches + "three", caches + "two"}));
}

TEST_F(FolderLists, TrashesOfHomeVolumesAndCloudContainersEachOnce)
{
    fake.mounts->add("/boot");
    fake.mounts->add("/media/u/Stick", "vfat", {true, true, false, true});
    fake.mounts->add("/mnt");
    fake.mounts->add("/media/other/NotMine");
    // Duplicates the last volume, then gives the copy a user media root and zero total space; the
    // expected list leaves it out.
    fake.mounts->volumes.push_back(fake.mounts->volumes.back());
    fake.mounts->volumes.back().mount.root = "/run/media/u/Empty";
    fake.mounts->volumes.back().space.total = 0;

    const std::string cloud = "home/u/Library/Mobile Documents/";
    tree.folder(cloud + "com~apple~CloudDocs/.Trash");
    tree.folder(cloud + "iCloud~app~one/.Trash");
    tree.folder(cloud + "no-trash/Documents");
    tree.file(cloud + "a-file", "x");

    const Paths paths = category(4);
    // ASSERT rather than EXPECT, so the slices below cannot run past the end.
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(Paths(paths.begin(), paths.begin() + 3),
              (Paths{home("/.local/share/Trash/files"), "/media/u/Stick/.Trash-1000/files", "/mnt/.Trash-1000/files"}));
    EXPECT_EQ(sorted(Paths(paths.begin() + 3, paths.end())),
              (Paths{tree.path(cloud + "com~apple~CloudDocs/.Trash"), tree.path(cloud + "iCloud~app~one/.Trash")}));
}

// Applications list the user folders before the system ones. The spot checks show plugins as a
// home block at 0–9, the matching system block at 10–19, and the input-methods pair appended at 20
// and 21.
TEST_F(FolderLists, ApplicationWidgetAndPluginFolders)
{
    EXPECT_EQ(CommUti::applicationPaths(),
              (Paths{home("/Applications"), home("/.local/share/applications"), system("/Applications"),
                     system("/usr/local/share/applications"), system("/usr/share/applications"),
                     system("/Network/Applications"), system("/Developer/Applications")}));
    EXPECT_EQ(CommUti::widgetPaths(), (Paths{home("/Library/Widgets"), system("/Library/Widgets")}));

    const Paths plugins = CommUti::pluginPaths();
    ASSERT_EQ(plugins.size(), 22u);
    EXPECT_EQ(plugins[0], home("/Library/Address Book Plug-Ins"));
    EXPECT_EQ(plugins[9], home("/Library/Safari"));
    EXPECT_EQ(plugins[10], system("/Library/Address Book Plug-Ins"));
    EXPECT_EQ(plugins[19], system("/Library/Safari"));
    EXPECT_EQ(plugins[20], home("/Library/Input Methods"));
    EXPECT_EQ(plugins[21], system("/Library/Input Methods"));
}

// A plain name from the environment is used as given. Unset, empty, dot names and anything
// containing a slash fall back to the account database entry for the uid, here uid 0.
TEST(UserName, ThePlainNameOfTheEnvironmentElseTheAccountDatabase)
{
    const passwd *pw = getpwuid(0);
    ASSERT_NE(pw, nullptr);
    const std::string account = pw->pw_name;
    using platform::StandardFolders;
    EXPECT_EQ(StandardFolders::userNameFrom("alice", 0), "alice");
    for (const char *hostile : {(const char *)nullptr, "", ".", "..", "../../etc", "a/b"})
        EXPECT_EQ(StandardFolders::userNameFrom(hostile, 0), account) << (hostile ? hostile : "(unset)");
}

// Sets HOME and the XDG variables, reads the folders once, then restores or unsets each variable
// before any check, so a failed expectation cannot leave the environment changed.
TEST(StandardFoldersOfTheUser, FollowTheXdgVariables)
{
    TempTree tree;
    const std::string home = tree.folder("h");
    // user-dirs.dirs in the config home renames Downloads, and $HOME inside it expands to the HOME
    // given here.
    tree.file("config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                       "XDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n");
    // XDG_DATA_HOME is relative, so it is ignored and ApplicationSupport falls back to
    // $HOME/.local/share. The empty and relative entries of XDG_DATA_DIRS are dropped, leaving
    // /opt/share and /usr/share.
    const std::vector<std::pair<const char *, std::string>> env{
        {"HOME", home}, {"XDG_CACHE_HOME", tree.path("cache")}, {"XDG_DATA_HOME", "relative/ignored"},
        {"XDG_CONFIG_HOME", tree.path("config")}, {"XDG_DATA_DIRS", "/opt/share::relative:/usr/share"}};
    std::vector<std::pair<const char *, QByteArray>> saved;
    for (const auto &[name, value] : env) {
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
    // The local domain and usersFolder come from fixed values, not from these variables.
    EXPECT_EQ(folders.search(Kind::Library, platform::StandardFolders::LocalDomain), (Paths{"/Library"}));
    EXPECT_EQ(folders.roots().dataDirs, (Paths{"/opt/share", "/usr/share"}));
    EXPECT_EQ(folders.homeTrash(), home + "/.local/share/Trash/files");
    EXPECT_EQ(folders.roots().usersFolder, "/home");
}
