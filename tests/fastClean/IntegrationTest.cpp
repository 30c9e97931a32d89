/*
 * Runs the fast-clean page end to end over a JunkPageFixture home. The test adds awkward entries
 * to the fixture tree, has the page scan, tick through checkBoxButtonAction and clean, and then
 * checks three things: the disk through lstat, the elevation double's prompt count and the page's
 * cleaned total.
 */
#include "JunkPageFixture.h"

#include "Public/CommUti.h"
#include "platform/Elevation.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool exists(const std::string &path)
{
    // lstat does not follow links, so a link counts as present even when its target is gone, and a
    // removed link is seen as removed.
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

    FastCleanViewController page;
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
    // The last entry is the link, whose size is the length of its target path, since that is what
    // lstat reports for a symbolic link.
    for (uint64_t bytes : {uint64_t(1500), uint64_t(500), uint64_t(20), uint64_t(10), uint64_t(home.tree.path("outside").size())})
        removed += int64_t(CommUti::volSpaceFromString(CommUti::convertVolSpace(bytes)));
    EXPECT_EQ(page.cleanTotalSize(), removed);
}
