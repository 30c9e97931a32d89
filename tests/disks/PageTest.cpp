/*
 * Tests drive the disk page through the DiskModelTest fixture. Each one fills the fake volume
 * list, opens the page, and then reads or acts on the VolumeTableView and its RepairDiskCell rows.
 * Dialogs that an action opens go to the fixture's answer callback, which fills them in and
 * returns 1, so a test can record what each dialog showed. The fake diskutil records every run for
 * runsOf. The fixture's clock is advanced by hand to fire the type-list and end-notice timers.
 * Tests that act first select a volume, because press works on the selected row.
 */
#include "PageFixture.h"

#include "disks/ActionEndDialog.h"
#include "disks/RepairDiskCell.h"
#include "disks/VolumeIconTitleCell.h"
#include "kit/RoundedTextImageButton.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Button = RepairDiskCell::Button;

class DiskPageTest : public DiskModelTest {
protected:
    // Looks the table up again on each call instead of keeping a pointer, so it always finds the
    // page's current table.
    VolumeTableView *table() const { return page->pageWidget()->findChild<VolumeTableView *>(); }
    // The cast takes every row view to be a RepairDiskCell, header rows included, since
    // headerField is read from rows 0 and 3.
    RepairDiskCell *rowView(int row) const { return static_cast<RepairDiskCell *>(table()->rowView(row)); }
    // Clicks a button of the selected row; its action follows in the event loop.
    void press(Button button)
    {
        rowView(model->selectedRow())->button(button)->click();
        // One pass of the event loop lets the queued action start; tests that need its result
        // still wait on a signal or a condition afterwards.
        QCoreApplication::processEvents();
    }
};

TEST_F(DiskPageTest, TheTableShowsTheSectionsAndTheSelectedRowWithItsButtons)
{
    standardDisks();
    openPage();
    // standardDisks gives six rows: the two section headers sit at 0 and 3, with volume rows after
    // each.
    ASSERT_EQ(table()->rowCount(), 6);
    EXPECT_EQ(rowView(0)->headerField()->text(), "Internal");
    EXPECT_EQ(rowView(3)->headerField()->text(), "External");

    // The selected row is tall and the only one with buttons, enabled as the model says.
    EXPECT_EQ(table()->rowNum(), 1);
    EXPECT_EQ(table()->rowHeight(1), DiskManagerPage::selectedRowHeight);
    EXPECT_EQ(table()->rowHeight(2), DiskManagerPage::rowHeight);
    EXPECT_EQ(rowView(1)->nameCell()->title(), "System");
    ASSERT_NE(rowView(1)->button(Button::Format), nullptr);
    EXPECT_FALSE(rowView(1)->button(Button::Format)->isButtonEnabled()); // mounted at "/"
    EXPECT_TRUE(rowView(1)->button(Button::Open)->isButtonEnabled());
    // Only the selected row builds its buttons, so an unselected row gives nullptr rather than a
    // disabled button.
    EXPECT_EQ(rowView(2)->button(Button::Format), nullptr);

    // A header cannot be selected; a volume can, and its row grows.
    EXPECT_FALSE(page->shouldSelectRow(3));
    EXPECT_EQ(table()->rowNum(), 1);
    EXPECT_TRUE(page->shouldSelectRow(5));
    EXPECT_EQ(table()->rowNum(), 5);
    EXPECT_EQ(table()->rowHeight(5), DiskManagerPage::selectedRowHeight);
    EXPECT_EQ(rowView(5)->nameCell()->title(), "Camera");
    EXPECT_TRUE(rowView(5)->button(Button::Eject)->isButtonEnabled());

    // A right click selects the row and offers its actions, enabled as its buttons are.
    page->listRightMouseDown(2, QPoint(10, 10));
    EXPECT_EQ(table()->rowNum(), 2);
    auto *menu = page->pageWidget()->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    // The menu holds one action per Button value in enum order, which is why actions can be
    // indexed by the enum.
    ASSERT_EQ(actions.size(), int(Button::ButtonCount));
    EXPECT_EQ(actions[Button::Format]->text(), "Format...");
    // Row 2 is not mounted at "/", so Format is enabled, while Eject is not.
    EXPECT_TRUE(actions[Button::Format]->isEnabled());
    EXPECT_FALSE(actions[Button::Eject]->isEnabled());
    menu->close();
}

TEST_F(DiskPageTest, AnEmptyListSaysSoUnderTheHeader)
{
    // With no volumes, not even the section headers are listed, yet the column header stays
    // visible above the empty text.
    setVolumes({});
    openPage();
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(table()->emptyText(), "No volumes found");
    EXPECT_FALSE(table()->horizontalHeader()->isHidden());
}

TEST_F(DiskPageTest, RenameAsksWithTheNameAndShowsTheNotice)
{
    standardDisks();
    openPage();
    select("sdb1");
    QStringList shown;
    // The callback runs once for the rename dialog and once for the end notice; the order in shown
    // proves the rename dialog came first and showed the current name, STICK.
    answer = [&](QDialog *dialog) {
        if (auto *notice = qobject_cast<ActionEndDialog *>(dialog)) {
            shown << notice->titleLabel()->text() + " | " + notice->detailLabel()->text();
        } else if (auto *rename = qobject_cast<RenameDialog *>(dialog)) {
            shown << rename->inputName()->text();
            rename->inputName()->setText("my long volume name");
            rename->okButtonAction();
        }
        return 1;
    };
    // The spy is made before the press so the signal cannot be missed; wait spins the event loop
    // for up to five seconds.
    QSignalSpy ended(model, &DiskManagerPageModel::actionEnded);
    press(Button::Rename);
    ASSERT_TRUE(ended.wait(5000));
    // The 19-character input is upper-cased and cut to 11 characters for the FAT32 volume: "my
    // long volume name" becomes "MY LONG VOL". The volume is addressed by its UUID.
    EXPECT_EQ(diskutil.runsOf("rename"), QList<QStringList>({{"rename", "sdb1-uuid", "MY LONG VOL"}}));
    EXPECT_EQ(shown, QStringList({"STICK", "The name was shortened. | A MS-DOS FAT32 volume's name holds at most 11 "
                                           "characters, so the volume is now named 'MY LONG VOL'."}));
}

TEST_F(DiskPageTest, FormatDialogLocksTheTypeOfNtfsAndApfs)
{
    const struct {
        const char *fileSystem;
        const char *shown;
        bool locked;
    } cases[] = {{"ExFAT", "ExFAT", false}, {"NTFS", "MS-DOS FAT32", true}, {"apfs", "apfs", true}};
    for (const auto &c : cases) {
        // A fresh dialog for each case, on the fixture's clock, so the cases do not share state.
        FormatDialog dialog(clock, scope.systemVersion);
        dialog.setName("Vol", c.fileSystem);
        EXPECT_EQ(dialog.typeLabel()->text(), c.shown);
        EXPECT_EQ(dialog.typeSelectBut()->isEnabled(), !c.locked) << c.fileSystem;
        EXPECT_EQ(dialog.nameLabel()->text(), "Format 'Vol'?");
    }
}

TEST_F(DiskPageTest, TypeListClosesAfterTwoSecondsUnlessEntered)
{
    FormatDialog dialog(clock, scope.systemVersion);
    dialog.setName("Vol", "ExFAT");
    dialog.show();
    dialog.openMenuAction();
    ASSERT_NE(dialog.sortAttachedWindow(), nullptr);
    // Opening the list starts a timer on the fake clock; if the pointer never entered, advancing
    // by listCloseMilliseconds closes the list.
    clock->advance(FormatDialog::listCloseMilliseconds);
    EXPECT_EQ(dialog.sortAttachedWindow(), nullptr);

    dialog.openMenuAction();
    dialog.pointerExited(false); // entered
    clock->advance(FormatDialog::listCloseMilliseconds);
    // Once the pointer has entered, the same wait leaves the list open.
    ASSERT_NE(dialog.sortAttachedWindow(), nullptr);
    // Choosing row 1 sets the type to MS-DOS FAT32 and closes the list as well.
    dialog.formatTypeList()->selectSortType(dialog.formatTypeList()->row(1));
    EXPECT_EQ(dialog.typeLabel()->text(), "MS-DOS FAT32");
    EXPECT_EQ(dialog.sortAttachedWindow(), nullptr);
}

// The dialog shows its progress page until the erase has ended; the notice follows a second
// later.
TEST_F(DiskPageTest, FormatShowsProgressThenTheNotice)
{
    standardDisks();
    openPage();
    select("sdb1");
    FormatDialog *format = nullptr;
    QStringList notices;
    answer = [&](QDialog *dialog) {
        if (auto *notice = qobject_cast<ActionEndDialog *>(dialog)) {
            notices << notice->titleLabel()->text() + " | " + notice->detailLabel()->text();
        } else if ((format = qobject_cast<FormatDialog *>(dialog))) {
            EXPECT_EQ(format->nameLabel()->text(), "Format 'STICK'?");
            format->nameField()->setText("backup");
            format->okButtonAction();
            // okButtonAction switches to the progress page before it returns, while the erase
            // still runs.
            EXPECT_TRUE(format->formatView()->isVisibleTo(format));
        }
        return 1;
    };
    press(Button::Format);
    ASSERT_NE(format, nullptr);
    // Polls for up to five seconds until the dialog reports that it is no longer formatting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !format->isFormatting(); }, 5000));
    // The erase keeps the MS-DOS FAT32 type, upper-cases the new name to BACKUP, and names the
    // expected UUID so the tool can check the device first.
    EXPECT_EQ(diskutil.runsOf("eraseVolume"), QList<QStringList>({{"eraseVolume", "--expect-uuid", "sdb1-uuid",
                                                                   "MS-DOS FAT32", "BACKUP", "/dev/sdb1"}}));
    // The notice is timed on the fake clock, so nothing shows until the clock is advanced by
    // endNoticeMilliseconds.
    EXPECT_TRUE(notices.isEmpty());
    clock->advance(DiskManagerPageModel::endNoticeMilliseconds);
    EXPECT_EQ(notices, QStringList({"Format completed. | 'STICK' has been formatted."}));
}

} // namespace
