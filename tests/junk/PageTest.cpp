// The Junk Cleaner's page model: what the page shows and what Clean removes.
#include "JunkPageFixture.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Panel = JunkPageModel::Panel;

// Each test gets a fresh fixture home and a model built on the fake remover, so a Clean never
// deletes the fixture's files.
class JunkPage : public ::testing::Test, public JunkPageFixture {
protected:
    const JunkNode &category(int index) const { return *model.categories().at(size_t(index)); }
    JunkPageModel::Row row(int index) const { return model.rows().at(size_t(index)); }
    // The file list's row of `path` in the open category.
    int listed(const std::string &path) const
    {
        const auto &items = model.openedCategory()->detailChildren;
        const auto found =
            std::find_if(items.begin(), items.end(), [&](const auto &item) { return item->path == path; });
        // Returns -1 when the path isn't listed. Callers pass the result straight to tickItem.
        return found == items.end() ? -1 : int(found - items.begin());
    }

    // model is a member of the derived class, so the JunkPageFixture base, and with it the
    // remover, exists before deps() runs.
    JunkPageModel model{deps()};
};

} // namespace

TEST_F(JunkPage, AScanShowsSixRowsWithTheFirstThreeTicked)
{
    model.scan();
    // The scan runs off this thread, so right after scan() the panel already reads Scanning while
    // no rows exist yet.
    EXPECT_EQ(model.panel(), Panel::Scanning);
    EXPECT_FALSE(model.canClean()) << "no Clean before the rows exist";
    ASSERT_TRUE(waitUntil([&] { return model.rows().size() == 6; }));

    EXPECT_EQ(model.panel(), Panel::Review);
    EXPECT_GE(model.progress(), 100.0f);
    EXPECT_EQ(model.progressCeiling(), model.progress()) << "the bar stops, full";
    // trash("old") is expected here because it is the last path the fixture's scan finds.
    EXPECT_EQ(model.scanPath(), QString::fromStdString(trash("old"))) << "the last path the scan found";
    EXPECT_EQ(category(0).detailChildren.size(), 2u);
    EXPECT_EQ(row(0).box, "checkbox-checked");
    EXPECT_EQ(row(0).size, "2.00 KB");
    // Categories 1, 2 and 5 have no items in the fixture, so their boxes are disabled.
    for (int empty : {1, 2, 5}) {
        EXPECT_EQ(row(empty).box, "checkbox-unsel-disable") << empty;
        EXPECT_FALSE(row(empty).hasItems) << empty;
    }
    // A row of tiny items reads "0.00 KB" and is still a row to review.
    EXPECT_EQ(row(3).size, "0.00 KB");
    // The backup row holds an item yet starts unticked: only the first three rows start ticked,
    // and two of those are empty.
    EXPECT_EQ(row(3).box, "checkbox-unsel");
    EXPECT_TRUE(row(3).hasItems);
    EXPECT_EQ(row(4).box, "checkbox-unsel");
    EXPECT_EQ(row(4).title, "Trash Bin");

    // 2000 is a's 1500 plus b's 500.
    EXPECT_EQ(model.selectedBytes(), 2000);
    const JunkPageModel::Summary summary = model.summary();
    EXPECT_EQ(summary.text, "2.00 KB Junk selected");
    EXPECT_EQ(summary.size, "2.00 KB");
    EXPECT_TRUE(model.canClean());
}

TEST_F(JunkPage, RowBoxesTickAndUntickTheirWholeCategory)
{
    ASSERT_TRUE(scan(model));
    model.tickCategory(4);
    EXPECT_EQ(row(4).box, "checkbox-checked");
    EXPECT_EQ(model.selectedBytes(), 2009) << "totals come from the item texts: \"0.01 KB\" reads back as 9";

    model.openCategory(0);
    // Unticking b takes its 500 bytes off 2009, leaving 1509.
    model.tickItem(listed(cache("b")));
    model.closeCategory();
    EXPECT_EQ(row(0).box, "checkbox-halfchecked");
    EXPECT_EQ(model.selectedBytes(), 1509);

    model.tickCategory(0); // half ticked: ticks every item
    EXPECT_EQ(row(0).box, "checkbox-checked");
    model.tickCategory(0); // all ticked: unticks every item
    // Category 4 is unticked too, so nothing is left selected and Clean is off.
    model.tickCategory(4);
    EXPECT_EQ(row(0).box, "checkbox-unsel");
    EXPECT_EQ(model.selectedBytes(), 0);
    EXPECT_FALSE(model.canClean());
}

TEST_F(JunkPage, TheFileListTicksItemsAndCountsTheSelection)
{
    ASSERT_TRUE(scan(model));
    model.openCategory(0);
    EXPECT_EQ(model.panel(), Panel::Files);
    ASSERT_TRUE(model.openedCategory());
    EXPECT_EQ(model.openedCategory()->title, "System Junk");
    EXPECT_EQ(model.openedCategory()->detailChildren.size(), 2u);
    EXPECT_EQ(model.filesSelection(), "Selected 2 item(s), Size: 2.00 KB");
    EXPECT_EQ(model.filesBox(), "checkbox-checked");

    model.tickItem(listed(cache("a")));
    // After a is unticked only b's 500 bytes remain, shown in bytes rather than KB.
    EXPECT_EQ(model.filesSelection(), "Selected 1 item(s), Size: 500 byte");
    EXPECT_EQ(model.filesBox(), "checkbox-halfchecked");

    model.tickAllItems(); // some ticked: ticks all
    EXPECT_EQ(model.filesBox(), "checkbox-checked");
    model.tickAllItems(); // all ticked: unticks all
    EXPECT_EQ(model.filesBox(), "checkbox-unsel");
    EXPECT_EQ(model.filesSelection(), "Selected 0 item(s), Size: 0 byte");
    model.closeCategory();
    EXPECT_EQ(model.panel(), Panel::Review);
    EXPECT_FALSE(model.openedCategory());
    EXPECT_EQ(row(0).box, "checkbox-unsel");
    EXPECT_FALSE(model.canClean()) << "nothing ticked anywhere";
}

// What could not be removed stays listed, ticked, and is named in one notice; the total counts
// only what went.
TEST_F(JunkPage, CleaningHoldsTheRowsAndReportsOnlyWhatWasRemoved)
{
    const auto notices = recordNotices(model);
    ASSERT_TRUE(scan(model));
    model.tickCategory(4);
    // Both are set before clean(), so the first removal blocks in the fake remover and a's removal
    // fails once it is released.
    remover->failing = {cache("a")};
    remover->hold = true;

    model.clean();
    EXPECT_TRUE(model.cleaning());
    EXPECT_FALSE(model.canClean());
    EXPECT_TRUE(row(0).busy);
    EXPECT_FALSE(row(3).busy) << "nothing ticked there";
    EXPECT_EQ(model.summary().kind, JunkPageModel::Summary::Cleaning);
    EXPECT_EQ(model.summary().text, "Cleaning junk files, please wait...");
    // Waits until a worker is actually inside remove before checking that the model still reports
    // cleaning.
    ASSERT_TRUE(waitUntil([&] { return remover->running > 0; }));
    EXPECT_TRUE(model.cleaning());

    remover->hold = false;
    ASSERT_TRUE(waitUntil([&] { return !model.cleaning(); }));
    std::vector<std::string> asked = remover->asked;
    // The trash entry is last because categories are cleaned in order. The cache paths before it
    // are sorted, since the test does not assert their order within the category.
    std::sort(asked.begin(), asked.end() - 1);
    EXPECT_EQ(asked, (std::vector<std::string>{cache("a"), cache("b"), trash("old")})) << "category by category";

    const JunkNode &system = category(0);
    ASSERT_EQ(system.detailChildren.size(), 1u) << "the failed item stays listed";
    EXPECT_EQ(system.detailChildren[0]->path, cache("a"));
    EXPECT_EQ(system.size, "1.50 KB");
    EXPECT_EQ(row(0).size, "1.50 KB");
    EXPECT_EQ(row(0).box, "checkbox-checked") << "its tick stays and the box says so";
    EXPECT_FALSE(row(0).busy);
    EXPECT_FALSE(row(4).hasItems);
    EXPECT_EQ(row(4).box, "checkbox-unsel-disable");
    // 509 is b's 500 plus the trash entry's 10 bytes, which its "0.01 KB" text reads back as 9.
    EXPECT_EQ(model.removedBytes(), 509);
    // 509 bytes is shown as 0.51 KB.
    EXPECT_EQ(model.summary().text, "0.51 KB junk files have been removed from your computer.");
    EXPECT_EQ(model.summary().size, "0.51 KB");
    EXPECT_TRUE(model.done());
    EXPECT_TRUE(model.canClean()) << "the failed item is still ticked: Clean may try it again";
    // The title speaks of admin access because a right was missing.
    EXPECT_EQ(*notices, QStringList{"Some files that require admin access can't be removed!|"
                                    + QString::fromStdString(cache("a")) + ": permission denied"});

    model.tickCategory(0);
    EXPECT_FALSE(model.done()) << "a new tick ends the done line";
    EXPECT_EQ(model.summary().kind, JunkPageModel::Summary::Selected);
}

TEST_F(JunkPage, ASecondScanListsWhatIsThereNow)
{
    ASSERT_TRUE(scan(model));
    ASSERT_TRUE(clean(model));
    // The model counts everything ticked as gone, even though the fake remover deleted nothing.
    EXPECT_FALSE(model.canClean()) << "everything ticked went";
    model.goHome();
    EXPECT_EQ(model.panel(), Panel::Start);
    EXPECT_FALSE(model.done());

    tree.sizedFile("home/u/.cache/c", 3000);
    ASSERT_TRUE(scan(model));
    // a, b and the new c are listed; 5000 is 1500 + 500 + 3000.
    EXPECT_EQ(category(0).detailChildren.size(), 3u) << "the fake remover removed nothing";
    EXPECT_EQ(row(0).box, "checkbox-checked");
    EXPECT_EQ(model.selectedBytes(), 5000);
    EXPECT_TRUE(model.canClean()) << "the new rows start ticked, and Clean with them";
}

TEST_F(JunkPage, AStopPressedBeforeTheWorkerLooksIsKept)
{
    GatedScanner gated;
    JunkCleanerDeps held = deps();
    held.scanner = gated.scanner;
    JunkPageModel page(held);
    page.scan();
    // The stop lands while the worker is still blocked in its first ask, before it has looked at
    // any folder.
    page.stopScan();
    gated.gate->open = true;
    // The stopped scan still ends with six categories, all of them empty, and the panel on Review.
    ASSERT_TRUE(waitUntil([&] { return page.categories().size() == 6; }));
    for (const auto &empty : page.categories())
        EXPECT_TRUE(empty->detailChildren.empty());
    EXPECT_EQ(page.panel(), Panel::Review);
}

TEST_F(JunkPage, ASecondScanStopsTheFirstAndDropsItsResults)
{
    GatedScanner gated;
    JunkCleanerDeps held = deps();
    held.scanner = gated.scanner;
    JunkPageModel page(held);
    page.scan();
    // The first scan's worker is now held at the gate, so it is still running when the second scan
    // starts.
    ASSERT_TRUE(waitUntil([&] { return gated.gate->asks > 0; }));
    const std::shared_ptr<platform::Run> first = page.scans().current();

    page.scan();
    EXPECT_TRUE(first->isStopped());
    ASSERT_TRUE(waitUntil([&] { return page.categories().size() == 6; }));
    // The second scan is not held, because only the very first ask waits at the gate.
    EXPECT_EQ(page.categories()[0]->detailChildren.size(), 2u);
    const JunkNodes second = page.categories();

    gated.gate->open = true;
    ASSERT_TRUE(waitUntil([&] { return first->isFinished(); }));
    // Runs the events the first scan queued before finishing, so the comparison below would catch
    // any of its results being applied.
    QCoreApplication::processEvents(); // what the first scan handed over arrives now
    EXPECT_EQ(page.categories(), second) << "nothing of the first scan";
}
