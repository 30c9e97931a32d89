#include "JunkPageFixture.h"

#include "shared/CommonUtilities.h"
#include "platform/Elevation.h"
#include "support/HostileTree.h"
#include "support/TempTree.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

    JunkCleanerPage page;
    ASSERT_TRUE(home.scan(page));
    EXPECT_EQ(page.allTypeArr()[0]->detailChildren.size(), 4u);
    page.checkBoxButtonAction(4);
    ASSERT_TRUE(home.clean(page));

    for (const char *gone : {"a", "b", "link-to-outside", "\xff\xfe-odd-name"})
        EXPECT_FALSE(exists(home.cache(gone))) << gone;
    EXPECT_FALSE(exists(home.trash("old")));
    EXPECT_FALSE(exists(home.fake.roots.dataHome + "/Trash/info/old.trashinfo"));
    EXPECT_TRUE(exists(outside)) << "a link is removed as a link";
    EXPECT_TRUE(exists(home.fake.roots.dataHome + "/MobileSync/Backup/tiny")) << "not ticked";
    EXPECT_EQ(elevation->prompts, 0);
    EXPECT_TRUE(page.allTypeArr()[0]->detailChildren.empty());
    int64_t removed = 0; // as the page adds it up: from the items' size texts
    for (uint64_t bytes : {uint64_t(1500), uint64_t(500), uint64_t(20), uint64_t(10), uint64_t(home.tree.path("outside").size())})
        removed += int64_t(CommonUtilities::volSpaceFromString(CommonUtilities::convertVolSpace(bytes)));
    EXPECT_EQ(page.cleanTotalSize(), removed);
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

    JunkCleanerPage page;
    ASSERT_TRUE(home.scan(page));
    const auto &items = page.allTypeArr()[0]->detailChildren;
    const auto deep = std::find_if(items.begin(), items.end(), [&](const auto &item) { return item->path == home.cache("deep"); });
    ASSERT_NE(deep, items.end());
    EXPECT_EQ((*deep)->size, "7.00 KB") << "a deep tree is sized in full";
    for (const auto &item : page.allTypeArr()[4]->detailChildren)
        EXPECT_EQ(item->path.find(home.tree.path("media")), std::string::npos) << item->path;
    page.checkBoxButtonAction(4);
    // After the scan: a mount inside an item.
    auto mounted = ScopedMount::bind(canary.path(), home.cache("mounted/at"));
    const bool cleaned = home.clean(page);
    const bool mountable = mounted != nullptr;
    mounted.reset();
    ASSERT_TRUE(cleaned);

    EXPECT_TRUE(canary.unchanged());
    EXPECT_FALSE(exists(home.cache("fifo")));
    EXPECT_FALSE(exists(home.cache("holder")));
    EXPECT_FALSE(exists(home.cache("deep")));
    const auto &left = page.allTypeArr()[0]->detailChildren;
    const bool mountedListed = std::any_of(left.begin(), left.end(), [&](const auto &item) {
        return item->path == home.cache("mounted");
    });
    EXPECT_EQ(mountedListed, mountable) << "an item with a mount inside is reported not removed";
    if (!mountable)
        GTEST_SKIP() << "bind mounts are refused here; the other cases passed";
}
