// How the Large File Cleaner's list looks: its own name cell, and the same colours under any
// desktop theme.
#include "LargeFilesHarness.h"
#include "support/DarkTheme.h"
#include "support/FakeCatalog.h"
#include "support/ManualClock.h"

#include "kit/NewOutlineView.h"
#include "kit/ToolController.h"
#include "largefiles/FileNameCell.h"
#include "largefiles/FileTreeModel.h"
#include "largefiles/LargeFilesPage.h"
#include "largefiles/LargeFilesPageModel.h"
#include "platform/WindowShell.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// /mem/Downloads (sub/ (deep), report-v1.docx, photo.jpg), /mem/movie.mkv, scanned to the end,
// Downloads expanded and two of its files ticked.
std::vector<QImage> listWithTicks()
{
    LargeFilesHarness harness;
    auto catalog = std::make_shared<FakeCatalog>();
    catalog->file("/mem/Downloads/sub/deep", 500);
    catalog->file("/mem/Downloads/report-v1.docx", 2000);
    catalog->file("/mem/Downloads/photo.jpg", 1500);
    catalog->file("/mem/movie.mkv", 9000);
    harness.useCatalog(catalog);
    auto clock = std::make_shared<ManualClock>();
    harness.deps.clock = clock;
    platform::WindowShell window;
    window.setContentSize(QSize(kToolPageWidth, kToolPageHeight));
    LargeFilesPage tool(harness.deps);
    tool.pageWidget()->setParent(window.contentView());
    tool.pageWidget()->show();
    LargeFilesPageModel &model = tool.model();
    model.choose("/mem");
    EXPECT_TRUE(LargeFilesHarness::waitFor([&] {
        clock->advance(LargeFilesPageModel::refreshMs);
        return !model.isUnfinished();
    }));
    auto *outline = tool.pageWidget()->findChild<NewOutlineView *>();
    const auto *rows = static_cast<FileTreeModel *>(outline->model());
    outline->expand(rows->indexForNode(LargeFilesHarness::find(*model.tree(), "Downloads")));
    QApplication::processEvents(); // the model caches the folder's rows when the view asks for them
    model.clickBox(LargeFilesHarness::find(*model.tree(), "Downloads/report-v1.docx"));
    model.clickBox(LargeFilesHarness::find(*model.tree(), "Downloads/photo.jpg"));
    std::vector<QImage> pictures{picture(&window)};
    EXPECT_EQ(tool.pageWidget()->findChild<QLabel *>("selection")->text(), "Selected: 2 items");
    return pictures;
}

} // namespace

TEST(LargeFileList, TheNameColumnIsTheToolsOwnCell)
{
    LargeFilesHarness harness;
    LargeFilesPage tool(harness.deps);
    EXPECT_TRUE(qobject_cast<FileNameCell *>(
        tool.pageWidget()->findChild<NewOutlineView *>()->itemDelegateForColumn(FileTreeModel::Name)));
    // A 22-point icon nine points into its strip, a point above the middle of a 50-point row.
    EXPECT_EQ(FileNameCell().iconRect(QRect(0, 0, 230, FileTreeModel::rowHeight)), QRect(9, 13, 22, 22));
}

TEST(LargeFileList, ReadsTheSameUnderADarkTheme)
{
    EXPECT_TRUE(looksTheSameUnderADarkTheme(listWithTicks));
}
