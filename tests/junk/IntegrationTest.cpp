#include "JunkPageFixture.h"

#include "platform/Elevation.h"
#include "shared/SizeText.h"
#include "support/HostileTree.h"
#include "support/TempTree.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

TEST(JunkCleanerEndToEnd, ScansAndCleansAFixtureHomeThroughTheRemovalService)
{
    JunkPageFixture home;
    // Refuses: the fixture is the user's own, so the right must not be needed.
    const std::shared_ptr<FakeElevation> elevation = home.scope.elevation;
    const std::string outside = home.tree.sizedFile("outside/precious", 4096);
    home.tree.link("home/u/.cache/link-to-outside", home.tree.path("outside"));
    home.tree.sizedFile("home/u/.cache/\xff\xfe-odd-name/x", 20);
    home.tree.file("home/u/.local/share/Trash/info/old.trashinfo", "[Trash Info]\nPath=/old\n");

    JunkPageModel model{JunkCleanerDeps{}};
    ASSERT_TRUE(home.scan(model));
    EXPECT_EQ(model.categories()[0]->detailChildren.size(), 4u);
    model.tickCategory(4);
    ASSERT_TRUE(home.clean(model));

    for (const char *gone : {"a", "b", "link-to-outside", "\xff\xfe-odd-name"})
        EXPECT_FALSE(exists(home.cache(gone))) << gone;
    EXPECT_FALSE(exists(home.trash("old")));
    EXPECT_FALSE(exists(home.fake.roots.dataHome + "/Trash/info/old.trashinfo"));
    EXPECT_TRUE(exists(outside)) << "a link is removed as a link";
    EXPECT_TRUE(exists(home.fake.roots.dataHome + "/MobileSync/Backup/tiny")) << "not ticked";
    EXPECT_EQ(elevation->prompts, 0);
    EXPECT_TRUE(model.categories()[0]->detailChildren.empty());
    int64_t removed = 0; // as the model adds it up: from the items' size texts
    for (uint64_t bytes :
         {uint64_t(1500), uint64_t(500), uint64_t(20), uint64_t(10), uint64_t(home.tree.path("outside").size())})
        removed += int64_t(SizeText::parse(SizeText::format(bytes)));
    EXPECT_EQ(model.removedBytes(), removed);
}

// What a hostile tree or a change after the scan leaves in the junk folders: nothing outside
// them is touched, and what was refused stays listed.
TEST(JunkCleanerEndToEnd, HostileJunkFoldersLoseNothingOutside)
{
    JunkPageFixture home;
    TempTree outside;
    Canary canary(outside.path("canary"));
    // 100,000 nested folders where a memory file system may be mounted; a disk makes a
    // chain that deep far too slow to build and take down for a test.
    const auto memory = ScopedMount::tmpfs(home.cache(""), "size=256m,nr_inodes=200000");
    ASSERT_TRUE(makeChain(home.tree.folder("home/u/.cache/deep"), memory ? 100000 : 2000, "d", "bottom",
                          std::string(7000, 'b')));
    home.tree.link("home/u/.cache/holder/to-canary", canary.path());
    home.tree.folder("home/u/.cache/mounted/at");
    home.tree.file("home/u/.cache/mounted/before", "x");
    mkfifo(home.cache("fifo").c_str(), 0600);
    // A volume trash whose files is a link to the canary: never listed, never emptied.
    home.fake.roots.externalVolumeRoots = {home.tree.path("media/u")};
    home.fake.apply();
    home.tree.folder("media/u/Stick/.Trash-" + std::to_string(home.fake.roots.uid));
    home.tree.link("media/u/Stick/.Trash-" + std::to_string(home.fake.roots.uid) + "/files", canary.path());
    home.fake.mounts->add(home.tree.path("media/u/Stick"));

    JunkPageModel model{JunkCleanerDeps{}};
    ASSERT_TRUE(home.scan(model));
    const auto &items = model.categories()[0]->detailChildren;
    const auto deep =
        std::find_if(items.begin(), items.end(), [&](const auto &item) { return item->path == home.cache("deep"); });
    ASSERT_NE(deep, items.end());
    EXPECT_EQ((*deep)->size, "7.00 KB") << "a deep tree is sized in full";
    for (const auto &item : model.categories()[4]->detailChildren)
        EXPECT_EQ(item->path.find(home.tree.path("media")), std::string::npos) << item->path;
    model.tickCategory(4);
    // After the scan: a mount inside an item.
    auto mounted = ScopedMount::bind(canary.path(), home.cache("mounted/at"));
    const bool cleaned = home.clean(model);
    const bool mountable = mounted != nullptr;
    mounted.reset();
    ASSERT_TRUE(cleaned);

    EXPECT_TRUE(canary.unchanged());
    EXPECT_FALSE(exists(home.cache("fifo")));
    EXPECT_FALSE(exists(home.cache("holder")));
    EXPECT_FALSE(exists(home.cache("deep")));
    const auto &left = model.categories()[0]->detailChildren;
    const bool mountedListed =
        std::any_of(left.begin(), left.end(), [&](const auto &item) { return item->path == home.cache("mounted"); });
    EXPECT_EQ(mountedListed, mountable) << "an item with a mount inside is reported not removed";
    if (!mountable)
        GTEST_SKIP() << "bind mounts are refused here; the other cases passed";
}

namespace {

std::vector<std::string> pathsOf(const JunkNode &category)
{
    std::vector<std::string> paths;
    for (const auto &item : category.detailChildren)
        paths.push_back(item->path);
    return paths;
}

} // namespace

// A per-application trash is emptied only while the trash rules hold at every level: a link
// in place of ".Trash", of its container or of a folder above them skips that trash.
TEST(JunkCleanerEndToEnd, ApplicationTrashesWithALinkAnywhereAreSkipped)
{
    struct Case {
        const char *what;
        std::function<void(JunkPageFixture &, const std::string &documents, const std::string &canary)> prepare;
        bool emptied;
    };
    const std::string cloud = "home/u/Library/Mobile Documents";
    const Case cases[] = {
        {"real folders",
         [&](JunkPageFixture &home, const std::string &, const std::string &) {
             home.tree.sizedFile(cloud + "/iCloud~app/.Trash/old", 10);
         },
         true},
        {".Trash a link",
         [&](JunkPageFixture &home, const std::string &, const std::string &canary) {
             home.tree.folder(cloud + "/iCloud~app");
             home.tree.link(cloud + "/iCloud~app/.Trash", canary);
         },
         false},
        {"container a link",
         [&](JunkPageFixture &home, const std::string &documents, const std::string &) {
             home.tree.link(cloud + "/iCloud~app", documents);
         },
         false},
        {"Mobile Documents a link",
         [&](JunkPageFixture &home, const std::string &documents, const std::string &) {
             home.tree.folder("home/u/Library");
             home.tree.link(cloud, documents + "/..");
         },
         false},
    };
    for (const Case &c : cases) {
        JunkPageFixture home;
        TempTree outside;
        // What a link would lead to: a folder of documents holding a ".Trash" and a container.
        outside.file("canary/.Trash/letter.txt", "dear");
        outside.file("canary/iCloud~app/.Trash/letter.txt", "dear");
        outside.file("canary/notes.txt", "notes");
        Canary canary(outside.path("canary"));
        c.prepare(home, outside.path("canary"), outside.path("canary"));

        JunkPageModel model{JunkCleanerDeps{}};
        ASSERT_TRUE(home.scan(model)) << c.what;
        model.tickCategory(4);
        ASSERT_TRUE(home.clean(model)) << c.what;
        EXPECT_TRUE(canary.unchanged()) << c.what;
        if (c.emptied) {
            EXPECT_FALSE(exists(home.tree.path(cloud + "/iCloud~app/.Trash/old"))) << c.what;
        } else {
            EXPECT_TRUE(home.scope.log->lines().join('\n').contains("Trash skipped")) << c.what;
        }
    }
}

// Clean removes an item only while it is who the scan saw; what changed, or could not be
// removed, stays listed and is named in one notice, and the total counts only what went.
TEST(JunkCleanerEndToEnd, ChangedItemsStayListedAndTheTotalIsWhatWasRemoved)
{
    struct Case {
        const char *what;
        std::function<void(JunkPageFixture &, const std::string &canary)> change;
        bool listed;        // "b" still listed afterwards
        const char *notice; // "" for none
    };
    const Case cases[] = {
        {"file replaced by a folder of documents",
         [](JunkPageFixture &home, const std::string &canary) {
             std::filesystem::remove(home.cache("b"));
             std::filesystem::copy(canary, home.cache("b"), std::filesystem::copy_options::recursive);
         },
         true, "Some files were not removed.|%1: changed since the scan"},
        {"file replaced by a new file of the same name",
         [](JunkPageFixture &home, const std::string &) {
             home.tree.sizedFile("home/u/.cache/b.new", 300);
             std::filesystem::rename(home.cache("b.new"), home.cache("b"));
         },
         true, "Some files were not removed.|%1: changed since the scan"},
        {"file gone before Clean",
         [](JunkPageFixture &home, const std::string &) { std::filesystem::remove(home.cache("b")); }, false, ""},
    };
    for (const Case &c : cases) {
        JunkPageFixture home;
        TempTree outside;
        outside.file("canary/report.odt", "quarterly figures");
        Canary canary(outside.path("canary"));
        JunkPageModel model{JunkCleanerDeps{}};
        const auto notices = home.recordNotices(model);
        ASSERT_TRUE(home.scan(model)) << c.what;
        c.change(home, outside.path("canary"));
        ASSERT_TRUE(home.clean(model)) << c.what;

        EXPECT_FALSE(exists(home.cache("a"))) << c.what;
        const auto left = pathsOf(*model.categories()[0]);
        EXPECT_EQ(left, c.listed ? std::vector<std::string>{home.cache("b")} : std::vector<std::string>{}) << c.what;
        EXPECT_EQ(model.removedBytes(), 1500) << "only \"a\" was removed: " << c.what;
        const QString expected = QString::fromLatin1(c.notice).arg(QString::fromStdString(home.cache("b")));
        EXPECT_EQ(*notices, expected.isEmpty() ? QStringList{} : QStringList{expected}) << c.what;
        if (c.listed) {
            EXPECT_TRUE(exists(home.cache("b"))) << c.what;
            EXPECT_EQ(model.categories()[0]->detailChildren[0]->selectState, 1) << "still ticked: " << c.what;
        }
        if (std::filesystem::is_directory(home.cache("b"))) {
            EXPECT_TRUE(exists(home.cache("b/report.odt"))) << "someone's documents stay";
        }
        EXPECT_TRUE(canary.unchanged()) << c.what;
    }
}

// A trash whose "files" or "info" is a mount point (a bind mount of a folder of documents, here
// the canary) is skipped and logged: ticking the Trash Bin and cleaning leaves the canary as it
// was. The home trash itself may be a mount of its own.
TEST(JunkCleanerEndToEnd, ATrashWhoseFilesOrInfoIsAMountPointIsSkipped)
{
    struct Case {
        const char *mounted; // below the trash
        bool emptied;
    };
    const Case cases[] = {{"files", false}, {"info", false}, {"", true}};
    for (const Case &c : cases) {
        JunkPageFixture home;
        TempTree outside;
        outside.file("canary/.trashinfo-like.trashinfo", "[Trash Info]");
        Canary canary(outside.path("canary"));
        const std::string trash = home.fake.roots.dataHome + "/Trash";
        home.tree.folder("home/u/.local/share/Trash/info");
        std::unique_ptr<ScopedMount> mounted;
        if (*c.mounted) {
            mounted = ScopedMount::bind(outside.path("canary"), trash + "/" + c.mounted);
        } else {
            // The trash as a volume of its own, holding what it held.
            const std::string elsewhere = outside.folder("trash-volume");
            std::filesystem::copy(trash, elsewhere, std::filesystem::copy_options::recursive);
            mounted = ScopedMount::bind(elsewhere, trash);
        }
        if (!mounted)
            GTEST_SKIP() << "bind mounts are refused here: needs root";

        JunkPageModel model{JunkCleanerDeps{}};
        ASSERT_TRUE(home.scan(model)) << c.mounted;
        model.tickCategory(4);
        ASSERT_TRUE(home.clean(model)) << c.mounted;
        EXPECT_TRUE(canary.unchanged()) << c.mounted;
        if (std::string_view(c.mounted) != "files") { // else under the mount
            EXPECT_EQ(exists(home.trash("old")), !c.emptied) << c.mounted;
        }
        if (!c.emptied) {
            const QString line = QStringLiteral("Trash skipped: %1/%2 (on another mount)")
                                     .arg(QString::fromStdString(trash), QLatin1String(c.mounted));
            EXPECT_EQ(home.scope.log->lines().filter(line).size(), 1) << c.mounted;
        }
    }
}
