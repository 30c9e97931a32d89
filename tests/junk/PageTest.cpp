#include "JunkPageFixture.h"

#include "shared/CommonUtilities.h"
#include "kit/CustomTableView.h"
#include "kit/TextImageButton.h"
#include "kit/PlainImageButton.h"
#include "kit/PanelBackdrop.h"
#include "junk/JunkFileListModel.h"
#include "junk/JunkCategoryRow.h"
#include "app/PageSwitcher.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QString plain(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

class JunkPage : public ::testing::Test, public JunkPageFixture {
protected:
    JunkPage() { useFakeRemover(page); }

    JunkCategoryRow *row(int index) const { return page.allListViewArr().at(size_t(index)); }
    JunkNode &category(int index) const { return *page.allTypeArr().at(size_t(index)); }
    std::shared_ptr<JunkNode> itemAt(int index, const std::string &path) const
    {
        for (const auto &item : category(index).detailChildren)
            if (item->path == path)
                return item;
        return nullptr;
    }
    void clickItem(const std::string &path)
    {
        auto *model = static_cast<JunkFileListModel *>(page.subDetailTableView()->model());
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->item(r)->path == path)
                page.clickButtonAction(nullptr, model->index(r, 0));
    }

    JunkCleanerPage page;
};

} // namespace

TEST_F(JunkPage, AScanShowsSixRowsWithTheFirstThreeTicked)
{
    page.getView()->resize(740, 600);
    page.setScanner(&scanner);
    page.beginScanFile();
    EXPECT_FALSE(page.cleanBut()->isButtonEnabled()) << "no Clean before the rows exist";
    EXPECT_TRUE(page.scanBut()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return page.allListViewArr().size() == 6; }));

    EXPECT_TRUE(page.mainView()->isHidden());
    EXPECT_FALSE(page.detailView()->isHidden());
    EXPECT_EQ(category(0).detailChildren.size(), 2u);
    EXPECT_EQ(row(0)->checkBoxImage(), "checkbox-checked");
    EXPECT_EQ(row(0)->sizeLabel()->text(), "2.00 KB");
    for (int empty : {1, 2, 5}) {
        EXPECT_EQ(row(empty)->checkBoxImage(), "checkbox-unsel-disable") << empty;
        EXPECT_FALSE(row(empty)->checkBox()->isEnabled());
        EXPECT_TRUE(row(empty)->detailButton()->isHidden());
    }
    // A row of tiny items reads "0.00 KB" and is still a row to review.
    EXPECT_EQ(row(3)->sizeLabel()->text(), "0.00 KB");
    EXPECT_EQ(row(3)->checkBoxImage(), "checkbox-unsel");
    EXPECT_TRUE(row(3)->checkBox()->isEnabled());
    EXPECT_FALSE(row(3)->detailButton()->isHidden());
    EXPECT_EQ(row(4)->checkBoxImage(), "checkbox-unsel");

    EXPECT_EQ(page.totalSize(), 2000);
    EXPECT_EQ(plain(page.totalSizeLabel()), "2.00 KB Junk selected");
    EXPECT_TRUE(page.cleanBut()->isButtonEnabled());
    EXPECT_EQ(row(4)->detailButton()->x(), int(72 + JunkCategoryRow::titleWidth("Trash Bin")));
}

TEST_F(JunkPage, RowBoxesTickAndUntickTheirWholeCategory)
{
    ASSERT_TRUE(scan(page));
    page.checkBoxButtonAction(4);
    EXPECT_EQ(row(4)->checkBoxImage(), "checkbox-checked");
    EXPECT_EQ(page.totalSize(), 2009) << "totals come from the item texts: \"0.01 KB\" reads back as 9";

    page.detailButtonAction(0);
    clickItem(cache("b"));
    page.backToDetailButtonAction();
    EXPECT_EQ(row(0)->checkBoxImage(), "checkbox-halfchecked");
    EXPECT_EQ(page.totalSize(), 1509);

    page.checkBoxButtonAction(0); // half ticked: ticks every item
    EXPECT_EQ(row(0)->checkBoxImage(), "checkbox-checked");
    page.checkBoxButtonAction(0); // all ticked: unticks every item
    page.checkBoxButtonAction(4);
    EXPECT_EQ(row(0)->checkBoxImage(), "checkbox-unsel");
    EXPECT_EQ(page.totalSize(), 0);
    EXPECT_FALSE(page.cleanBut()->isButtonEnabled());
}

TEST_F(JunkPage, TheFileListTicksItemsAndCountsTheSelection)
{
    ASSERT_TRUE(scan(page));
    page.detailButtonAction(0);
    EXPECT_FALSE(page.subDetailView()->isHidden());
    EXPECT_TRUE(page.detailView()->isHidden());
    EXPECT_EQ(page.subDetailTitleLabel()->text(), "System Junk");
    EXPECT_EQ(page.subDetailTableView()->model()->rowCount(), 2);
    EXPECT_EQ(page.selectFileLabel()->text(), "Selected 2 item(s), Size: 2.00 KB");
    EXPECT_EQ(page.aSelectAllState(), 1);

    clickItem(cache("a"));
    EXPECT_EQ(page.selectFileLabel()->text(), "Selected 1 item(s), Size: 500 byte");
    EXPECT_EQ(page.aSelectAllState(), 2);

    page.setAllSelectOrNoSelect(); // some ticked: ticks all
    EXPECT_EQ(page.aSelectAllState(), 1);
    page.setAllSelectOrNoSelect(); // all ticked: unticks all
    EXPECT_EQ(page.selectFileLabel()->text(), "Selected 0 item(s), Size: 0 byte");
    page.backToDetailButtonAction();
    EXPECT_EQ(row(0)->checkBoxImage(), "checkbox-unsel");
    EXPECT_FALSE(page.cleanBut()->isButtonEnabled()) << "nothing ticked anywhere";
}

TEST_F(JunkPage, CleaningHoldsNavigationAndReportsOnlyWhatWasRemoved)
{
    PageSwitcher man;
    auto owned = std::make_unique<JunkCleanerPage>();
    JunkCleanerPage &tool = *owned;
    useFakeRemover(tool);
    man.addView(std::move(owned));
    ASSERT_TRUE(scan(tool));
    tool.checkBoxButtonAction(4);
    remover->failing = {cache("a")};
    remover->hold = true;

    tool.beginCleanFile();
    EXPECT_FALSE(tool.isCanClick());
    EXPECT_FALSE(man.checkCanClick(3));
    EXPECT_FALSE(tool.backHomeButton()->isEnabled());
    EXPECT_FALSE(tool.allListViewArr()[0]->checkBox()->isEnabled());
    EXPECT_FALSE(tool.allListViewArr()[0]->loadingView()->isHidden());
    EXPECT_TRUE(tool.allListViewArr()[3]->loadingView()->isHidden()) << "nothing ticked there";
    EXPECT_EQ(tool.totalSizeLabel()->text(), "Cleaning junk files, please wait...");
    ASSERT_TRUE(waitUntil([&] { return remover->running > 0; }));
    EXPECT_FALSE(man.checkCanClick(3));

    remover->hold = false;
    ASSERT_TRUE(waitUntil([&] { return tool.isCanClick(); }));
    EXPECT_TRUE(man.checkCanClick(3));
    std::vector<std::string> asked = remover->asked;
    std::sort(asked.begin(), asked.end() - 1);
    EXPECT_EQ(asked, (std::vector<std::string>{cache("a"), cache("b"), trash("old")})) << "category by category";

    const JunkNode &system = *tool.allTypeArr()[0];
    ASSERT_EQ(system.detailChildren.size(), 1u) << "the failed item stays listed";
    EXPECT_EQ(system.detailChildren[0]->path, cache("a"));
    EXPECT_EQ(system.size, "1.50 KB");
    EXPECT_EQ(tool.allListViewArr()[0]->checkBoxImage(), "checkbox-checked") << "its tick stays and the box says so";
    EXPECT_TRUE(tool.allListViewArr()[4]->detailButton()->isHidden());
    EXPECT_EQ(tool.allListViewArr()[4]->checkBoxImage(), "checkbox-unsel-disable");
    EXPECT_EQ(tool.cleanTotalSize(), 509);
    EXPECT_EQ(plain(tool.totalSizeLabel()), "0.51 KB junk files have been removed from your computer.");
    EXPECT_FALSE(tool.completedLabel()->isHidden());
    EXPECT_FALSE(tool.cleanBut()->isButtonEnabled());
    EXPECT_TRUE(tool.backHomeButton()->isEnabled());
}

TEST_F(JunkPage, ASecondScanShowsSixFreshRows)
{
    ASSERT_TRUE(scan(page));
    ASSERT_TRUE(clean(page));
    std::vector<QPointer<JunkCategoryRow>> old(page.allListViewArr().begin(), page.allListViewArr().end());

    page.backHomeButtonAction();
    EXPECT_FALSE(page.mainView()->isHidden());
    EXPECT_TRUE(page.completedLabel()->isHidden());
    EXPECT_FALSE(page.scanBut()->isHidden());

    tree.sizedFile("home/u/.cache/c", 3000);
    ASSERT_TRUE(scan(page));
    for (const auto &row : old)
        EXPECT_TRUE(row.isNull()) << "the earlier rows are gone";
    EXPECT_EQ(page.detailView()->findChildren<JunkCategoryRow *>().size(), 6);
    EXPECT_EQ(category(0).detailChildren.size(), 3u) << "the fake remover removed nothing";
    EXPECT_EQ(row(0)->checkBoxImage(), "checkbox-checked");
    EXPECT_EQ(page.totalSize(), 5000);
}

namespace {

// A scanner whose first ask for a category's folders waits until the test opens the gate.
struct GatedScanner {
    GatedScanner()
    {
        scanner.setFolderProvider([this](int64_t index, std::vector<JunkScanner::Folder> &folders) {
            if (asks++ == 0)
                while (!open)
                    QThread::msleep(1);
            JunkScanner::categoryFolders(index, folders);
        });
    }
    JunkScanner scanner;
    std::atomic<int> asks{0};
    std::atomic<bool> open{false};
};

} // namespace

TEST_F(JunkPage, AStopPressedBeforeTheWorkerLooksIsKept)
{
    GatedScanner gated;
    page.setScanner(&gated.scanner);
    page.beginScanFile();
    page.stopButtonAction();
    gated.open = true;
    ASSERT_TRUE(waitUntil([&] { return page.allListViewArr().size() == 6; }));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(category(i).detailChildren.empty()) << i;
}

TEST_F(JunkPage, ASecondScanStopsTheFirstAndDropsItsResults)
{
    GatedScanner gated;
    page.setScanner(&gated.scanner);
    page.beginScanFile();
    ASSERT_TRUE(waitUntil([&] { return gated.asks > 0; }));
    const std::shared_ptr<platform::Run> first = page.scans().current();

    page.beginScanFile();
    EXPECT_TRUE(first->isStopped());
    ASSERT_TRUE(waitUntil([&] { return page.allListViewArr().size() == 6; }));
    EXPECT_EQ(category(0).detailChildren.size(), 2u);

    gated.open = true;
    ASSERT_TRUE(waitUntil([&] { return first->isFinished(); }));
    QCoreApplication::processEvents(); // what the first scan handed over arrives now
    EXPECT_EQ(page.allListViewArr().size(), 6u) << "no rows of the first scan";
    EXPECT_EQ(category(0).detailChildren.size(), 2u);
}
