/*
 * Tests the StartupItemsPage widget on top of its model. Child widgets are found by object name,
 * and cells are read through the list view's table model. SetUp lists three paths and waits for
 * the first `rowsChanged`. Dialogs are answered by the fixture's modal double through its
 * responder. The integration test works on the real fixture folders and a file dialog.
 */
#include "AutostartFixture.h"
#include "RegistryDouble.h"

#include "kit/AlertWindow.h"
#include "kit/ListTableView.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "startup/StartupItemsPage.h"
#include "startup/StartupItemsTableModel.h"

#include <QFileDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

class StartupItemsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry.listPaths({"/opt/a", "/opt/b", "/opt/c"});
        // The spy is created after the page, so the test relies on the first listing arriving
        // later, through the event loop.
        page = std::make_unique<StartupItemsPage>(registry.deps());
        QSignalSpy listed(&page->model(), &StartupItemsPageModel::rowsChanged);
        ASSERT_TRUE(listed.wait(5000));
    }

    template <typename T> T *widget(const char *name) const
    {
        auto *found = page->pageWidget()->findChild<T *>(name);
        // EXPECT is used here because googletest's ASSERT macros cannot be used in a function that
        // returns a value; callers get a null pointer back.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QVariant shown(int row, int column, int role = Qt::DisplayRole) const
    {
        const QAbstractItemModel *table = widget<ListTableView>("list")->model();
        return table->index(row, column).data(role);
    }

    AutostartFixture fixture;
    RegistryDouble registry;
    std::unique_ptr<StartupItemsPage> page;
};

} // namespace

TEST_F(StartupItemsPageTest, ToolSixShowsTheRowsTheirTicksAndRemove)
{
    EXPECT_EQ(page->toolId(), 6);
    EXPECT_TRUE(page->canLeave());
    EXPECT_EQ(page->pageWidget()->size(), QSize(kToolPageWidth, kToolPageHeight));
    EXPECT_EQ(widget<ListTableView>("list")->model()->rowCount(), 3);
    // The Name column shows "b" for /opt/b, and the Hide column shows the tick image as its
    // decoration.
    EXPECT_EQ(shown(1, StartupItemsTableModel::Name).toString(), "b");
    EXPECT_EQ(shown(1, StartupItemsTableModel::Hide, Qt::DecorationRole).toString(), "checkbox-unsel");
    auto *remove = widget<TextImageButton>("remove");
    EXPECT_FALSE(remove->isButtonEnabled());

    // Select-all ticks every row and enables remove. One click on remove sends all three items to
    // the registry and disables the button again.
    widget<QPushButton>("selectAll")->click();
    EXPECT_EQ(shown(1, StartupItemsTableModel::Hide, Qt::DecorationRole).toString(), "checkbox-checked");
    EXPECT_TRUE(remove->isButtonEnabled());
    remove->click();
    EXPECT_EQ(registry.removedItems.size(), 3u);
    EXPECT_FALSE(remove->isButtonEnabled());
}

TEST_F(StartupItemsPageTest, ARowsButtonRemovesItsRowAndAFailureIsANotice)
{
    // The error names an entry file, so the notice is the plain one with the row's path. The
    // responder records message|detail and accepts the dialog.
    registry.removeError = {EPERM, registry.deps().folders.user + "/b.desktop"};
    QStringList notices;
    fixture.services.modal->responder = [&notices](QDialog *dialog) {
        notices << static_cast<AlertWindow *>(dialog)->message() + '|' + static_cast<AlertWindow *>(dialog)->detail();
        return int(QDialog::Accepted);
    };
    auto *list = widget<ListTableView>("list");
    // Each row's remove button sits inside the index widget of that row's Remove cell.
    QWidget *cell = list->indexWidget(list->model()->index(1, StartupItemsTableModel::Remove));
    ASSERT_NE(cell, nullptr);
    auto *button = cell->findChild<PlainImageButton *>("removeRow");
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(registry.removedItems.size(), 1u);
    EXPECT_EQ(autostartPath(registry.removedItems[0].url), "/opt/b");
    EXPECT_EQ(list->rowNum(), 1);
    EXPECT_EQ(notices, QStringList{"The startup item could not be removed.|/opt/b"});
}

TEST(StartupItemsPageIntegration, AddAndRemoveThroughTheAutostartFolder)
{
    AutostartFixture fixture;
    fixture.tree.file("config/autostart/old.desktop", "[Desktop Entry]\nType=Application\nName=Old\nExec=old\n");
    const std::string script = fixture.tree.file("bin/start me.sh", "#!/bin/sh\n");
    StartupItemsPage page(fixture.deps());
    StartupItemsPageModel &model = page.model();
    const QAbstractItemModel *table = page.pageWidget()->findChild<ListTableView *>("list")->model();
    QSignalSpy merges(&model, &StartupItemsPageModel::rowsChanged);
    // This makes up to ten three-second waits on `rowsChanged` until the table shows the expected
    // number of rows.
    const auto waitForRows = [&](int rows) {
        for (int i = 0; i < 10 && table->rowCount() != rows; ++i)
            merges.wait(3000);
        return table->rowCount() == rows;
    };
    ASSERT_TRUE(waitForRows(1));

    // The responder picks the script in the file dialog and accepts it; the add button opens that
    // dialog exactly once.
    fixture.services.modal->responder = [&script](QDialog *dialog) {
        static_cast<QFileDialog *>(dialog)->selectFile(QString::fromStdString(script));
        return int(QDialog::Accepted);
    };
    page.pageWidget()->findChild<PlainImageButton *>("add")->click();
    EXPECT_EQ(fixture.services.modal->openCount, 1);
    ASSERT_TRUE(waitForRows(2)) << "the change report brings the new row";
    EXPECT_EQ(model.items().allItems()[1]->path, script);
    EXPECT_EQ(table->index(1, StartupItemsTableModel::Name).data().toString(), "start me.sh");

    model.toggleTick(1);
    model.toggleTick(0);
    page.pageWidget()->findChild<TextImageButton *>("remove")->click();
    // Both entries leave the autostart folder through the change report, while the script file
    // itself remains.
    ASSERT_TRUE(waitForRows(0));
    EXPECT_TRUE(fixture.entries().isEmpty());
    EXPECT_TRUE(std::filesystem::exists(script));
}
