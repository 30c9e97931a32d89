#include "PageFixture.h"

#include "disks/ActionEndDialog.h"
#include "disks/MountWatcher.h"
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

TEST_F(DiskPageTest, FixedVolumesAreInternalEjectableOnesExternal)
{
    standardDisks();
    openPage();
    ASSERT_EQ(page->numberOfRowsInTableView(), 6);
    EXPECT_EQ(page->inDiskCout(), 2);
    EXPECT_TRUE(page->isHeaderRow(0));
    EXPECT_TRUE(page->isHeaderRow(3));
    EXPECT_EQ(rowOf("sda2"), 1);
    EXPECT_EQ(rowOf("sda3"), 2);
    EXPECT_EQ(rowOf("sdb1"), 4);
    EXPECT_EQ(rowOf("sdc1"), 5);
    auto *header = static_cast<RepairDiskCell *>(page->parTableView()->rowView(3));
    EXPECT_EQ(header->headerField()->text(), "External");

    // The first volume is selected, tall and the only row with buttons.
    EXPECT_EQ(page->selectIndex(), 1);
    EXPECT_EQ(page->parTableView()->rowHeight(1), DiskManagerPage::selectedRowHeight);
    EXPECT_EQ(page->parTableView()->rowHeight(2), DiskManagerPage::rowHeight);
    auto *row = static_cast<RepairDiskCell *>(page->parTableView()->rowView(1));
    ASSERT_NE(row->button(RepairDiskCell::Format), nullptr);
    EXPECT_FALSE(row->button(RepairDiskCell::Format)->isButtonEnabled()); // mounted at "/"
    EXPECT_EQ(row->nameCell()->title(), "System");
    EXPECT_EQ(static_cast<RepairDiskCell *>(page->parTableView()->rowView(2))->button(RepairDiskCell::Format), nullptr);

    // A header cannot be selected; a volume can.
    EXPECT_FALSE(page->shouldSelectRow(3));
    EXPECT_EQ(page->selectIndex(), 1);
    EXPECT_TRUE(page->shouldSelectRow(5));
    EXPECT_EQ(page->selectVolume()->volumeName, "Camera");
    EXPECT_EQ(page->parTableView()->rowNum(), 5);
}

TEST_F(DiskPageTest, WithoutInternalVolumesTheFirstExternalOneIsSelected)
{
    setVolumes({FakeDiskUtil::volume("sdb1", {{"Ejectable", true}})});
    openPage();
    EXPECT_EQ(page->inDiskCout(), 0);
    EXPECT_EQ(page->selectIndex(), 2);
    EXPECT_EQ(page->selectVolume()->volumePath, "sdb1");
}

// An ordinary Linux desktop: unlabelled root and /home, the /home type taken from the mount
// table where blkid failed (the utility gives it as FilesystemName either way).
TEST_F(DiskPageTest, UnlabelledRootAndHomeAreListedAsUntitledInInternal)
{
    const QVariant none; // the key is left out
    const struct {
        const char *id;
        QVariantMap info;
        int row;
        const char *icon;
        bool format;
    } cases[] = {
        {"nvme0n1p2", {{"VolumeName", none}, {"FilesystemName", "ext4"}, {"MountPoint", "/"}}, 1, "ic_disk_os", false},
        {"nvme0n1p3", {{"VolumeName", none}, {"FilesystemName", "btrfs"}, {"MountPoint", "/home"}}, 2, "ic_disk", true},
        {"sdb1", {{"VolumeName", none}, {"Ejectable", true}}, 4, "ic_disk_out", true},
    };
    QList<QVariantMap> volumes;
    for (const auto &c : cases)
        volumes << FakeDiskUtil::volume(c.id, c.info);
    setVolumes(volumes);
    openPage();
    EXPECT_TRUE(page->parTableView()->emptyText().isEmpty());
    EXPECT_EQ(page->inDiskCout(), 2);
    for (const auto &c : cases) {
        ASSERT_EQ(rowOf(c.id), c.row) << c.id;
        const VolumeRecord *volume = page->volumeAtRow(c.row);
        EXPECT_EQ(volume->volumeName, "Untitled") << c.id;
        EXPECT_EQ(DiskManagerPage::iconName(*volume), c.icon) << c.id;
        EXPECT_EQ(DiskManagerPage::buttonStates(*volume)[Button::Format], c.format) << c.id;
    }

    // A right click selects the row and offers its actions, enabled as its buttons are.
    page->listRightMouseDown(2, QPoint(10, 10));
    EXPECT_EQ(page->selectIndex(), 2);
    ASSERT_NE(page->volumeMenu(), nullptr);
    const QList<QAction *> actions = page->volumeMenu()->actions();
    ASSERT_EQ(actions.size(), int(Button::ButtonCount));
    EXPECT_EQ(actions[Button::Format]->text(), "Format...");
    EXPECT_TRUE(actions[Button::Format]->isEnabled());
    EXPECT_FALSE(actions[Button::Eject]->isEnabled());
    page->volumeMenu()->close();
}

TEST_F(DiskPageTest, AnEmptyListSaysSoUnderTheHeader)
{
    setVolumes({});
    openPage();
    EXPECT_EQ(page->numberOfRowsInTableView(), 0);
    EXPECT_EQ(page->parTableView()->emptyText(), "No volumes found");
    EXPECT_FALSE(page->parTableView()->horizontalHeader()->isHidden());
}

TEST(DiskButtons, EnabledByTheVolume)
{
    struct Case {
        const char *what;
        VolumeRecord volume;
        std::vector<bool> states; // Rename, Format, Eject, Open, Mount, First Aid
    };
    const auto volume = [](std::string mountPoint, int64_t freeBytes, const char *type, bool ejectable) {
        VolumeRecord v;
        v.volumeMountPoint = std::move(mountPoint);
        v.volumeFreeSizeNum = freeBytes;
        v.diskType = type;
        v.bCanEject = ejectable;
        return v;
    };
    const Case cases[] = {
        {"unmounted stick", volume("", 0, "ExFAT", true), {false, false, true, false, true, false}},
        {"mounted stick", volume("/media/u/S", 10, "ExFAT", true), {true, true, true, true, true, true}},
        {"system volume", volume("/", 10, "ext4", false), {true, false, false, true, false, true}},
        {"NTFS volume", volume("/media/u/W", 10, "NTFS", false), {false, true, false, true, false, true}},
        {"APFS, no mount point", volume("", 10, "APFS", false), {false, false, false, false, false, false}},
        {"free bytes, no mount point", volume("", 10, "ExFAT", false), {true, true, false, true, false, true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DiskManagerPage::buttonStates(c.volume), c.states) << c.what;
}

TEST_F(DiskPageTest, AMountRefreshesAndABurstGivesOneTrailingRefresh)
{
    standardDisks();
    openPage();
    select("sdc1");
    passHold();
    const int listsBefore = int(diskutil.runsOf("list").size());

    setVolumes({
        FakeDiskUtil::volume("sda2", {{"MountPoint", "/"}, {"VolumeName", "System"}}),
        FakeDiskUtil::volume("sdc1", {{"VolumeName", "Camera"}, {"Ejectable", true}}),
        FakeDiskUtil::volume("sdd1", {{"VolumeName", "NEWSTICK"}, {"Ejectable", true}}),
    });
    mounts->add("/media/u/NEWSTICK");
    QSignalSpy mounted(page->watchMu(), &MountWatcher::MCVolumeMount);
    page->watchMu()->mountTableChanged();
    ASSERT_EQ(mounted.size(), 1);
    EXPECT_EQ(mounted.front().front().toString(), "/media/u/NEWSTICK");
    ASSERT_TRUE(waitReload());
    EXPECT_GE(rowOf("sdd1"), 0);
    EXPECT_EQ(page->selectVolume()->volumePath, "sdc1"); // the selection stays where it still exists

    // Two more within the hold: nothing now, one refresh once it has passed.
    mounts->volumes.pop_back();
    QSignalSpy unmounted(page->watchMu(), &MountWatcher::MCVolumeUnmount);
    page->watchMu()->mountTableChanged();
    page->getallVolumes();
    EXPECT_EQ(unmounted.size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(diskutil.runsOf("list").size(), listsBefore + 1);
    passHold();
    ASSERT_TRUE(waitReload());
    EXPECT_EQ(diskutil.runsOf("list").size(), listsBefore + 2);
}

TEST_F(DiskPageTest, RenameNormalisesForFat32CutsToTheLimitAndSaysSo)
{
    const struct {
        const char *volume;
        const char *typed;
        const char *sent; // null: no run
        bool told;        // the user is told the name was cut
    } cases[] = {
        {"sdb1", "my long volume name", "MY LONG VOL", true},     // FAT32: 11 characters
        {"sdc1", "my long volume name", "my long volume ", true}, // ExFAT: 15
        {"sdc1", "Photos", "Photos", false},
        {"sdc1", " ", nullptr, false},
        {"sdc1", "", nullptr, false},
    };
    standardDisks();
    openPage();
    for (const auto &c : cases) {
        select(c.volume);
        const qsizetype before = diskutil.runsOf("rename").size();
        QSignalSpy ended(page.get(), &DiskManagerPage::actionEnded);
        QStringList notices;
        answer = [&](QDialog *dialog) {
            if (auto *notice = qobject_cast<ActionEndDialog *>(dialog)) {
                notices << notice->titleLabel()->text() + " | " + notice->detailLabel()->text();
                return 1;
            }
            auto *rename = qobject_cast<RenameDialog *>(dialog);
            EXPECT_NE(rename, nullptr);
            if (!rename)
                return 0;
            EXPECT_EQ(rename->inputName()->text(), page->selectVolume()->volumeName);
            rename->inputName()->setText(c.typed);
            rename->okButtonAction();
            return 1;
        };
        page->showRenameWindow();
        if (!c.sent) {
            EXPECT_EQ(diskutil.runsOf("rename").size(), before) << c.typed;
            continue;
        }
        ASSERT_TRUE(ended.wait(5000)) << c.typed;
        EXPECT_TRUE(ended.front().front().toBool());
        const QList<QStringList> runs = diskutil.runsOf("rename");
        ASSERT_EQ(runs.size(), before + 1);
        EXPECT_EQ(runs.back(), QStringList({"rename", QString(c.volume) + "-uuid", c.sent}));
        ASSERT_EQ(notices.size(), c.told ? 1 : 0) << c.typed;
        if (c.told) {
            EXPECT_TRUE(notices.front().startsWith("The name was shortened. | ") && notices.front().contains(c.sent))
                << notices.front().toStdString();
        }
        passHold();
        ASSERT_TRUE(waitReload()); // a new list, not an invented mount point
    }
}

TEST(RenameName, CutToTheFileSystemsLimitBetweenCharacters)
{
    const struct {
        const char *fileSystem;
        QString typed;
        QString sent;
    } cases[] = {
        {"ext4", QStringLiteral("a name of thirty-four characters!!"), QStringLiteral("a name of thirty")}, // 16 bytes
        {"ext4", QStringLiteral("\u00e9t\u00e9-\u00e9t\u00e9-\u00e9t\u00e9-\u00e9t\u00e9"),
         QStringLiteral("\u00e9t\u00e9-\u00e9t\u00e9-\u00e9t")}, // never half an "\u00e9"
        {"ExFAT", QStringLiteral("sixteen chars!!!"), QStringLiteral("sixteen chars!!")},
        {"ExFAT", QStringLiteral("fourteen\U0001F600\U0001F600\U0001F600"),
         QStringLiteral("fourteen\U0001F600\U0001F600\U0001F600")},
        {"ExFAT", QStringLiteral("fourteen1234\U0001F600\U0001F600"), QStringLiteral("fourteen1234\U0001F600")},
        {"MS-DOS FAT32", QStringLiteral("holiday 2024"), QStringLiteral("HOLIDAY 202")},
        {"btrfs", QStringLiteral("a name of thirty-four characters!!"),
         QStringLiteral("a name of thirty-four characters!!")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VolumeCommands::renameName(c.typed, c.fileSystem), c.sent)
            << c.fileSystem << ' ' << c.typed.toStdString();
}

TEST(EraseDecision, ByFileSystemAndType)
{
    const struct {
        const char *fileSystem;
        const char *typed;
        const char *type;
        std::vector<QStringList> runs;
    } cases[] = {
        {"ExFAT", "", "ExFAT", {{"eraseVolume", "--expect-uuid", "U", "ExFAT", "NEW", "/dev/sdb1"}}},
        {"ExFAT",
         "my long volume name",
         "ExFAT",
         {{"eraseVolume", "--expect-uuid", "U", "ExFAT", "my long volume name", "/dev/sdb1"}}},
        {"MS-DOS FAT32",
         " ",
         "MS-DOS FAT32",
         {{"eraseVolume", "--expect-uuid", "U", "MS-DOS FAT32", "NEW", "/dev/sdb1"}}},
        {"ExFAT",
         "my long volume name",
         "MS-DOS FAT32",
         {{"eraseVolume", "--expect-uuid", "U", "MS-DOS FAT32", "MY LONG VOL", "/dev/sdb1"}}},
        {"MS-DOS FAT32",
         "Photos",
         "Journaled HFS+",
         {{"eraseVolume", "--expect-uuid", "U", "Journaled HFS+", "Photos", "/dev/sdb1"}}},
        {"NTFS", "win", "ExFAT", {{"eraseVolume", "--expect-uuid", "U", "MS-DOS FAT32", "WIN", "/dev/sdb1"}}},
        {"APFS", "Mac", "APFS", {{"rename", "U", "Mac"}, {"reformat", "sdb1"}}},
    };
    for (const auto &c : cases) {
        VolumeRecord volume;
        volume.volumePath = "sdb1";
        volume.volRootDir = "/dev/sdb1";
        volume.diskUUID = "U";
        volume.diskType = c.fileSystem;
        EXPECT_EQ(VolumeCommands::erase(volume, c.typed, c.type).runs, c.runs) << c.fileSystem << " " << c.type;
    }
}

TEST_F(DiskPageTest, FormatDialogLocksTheTypeOfNtfsAndApfs)
{
    const struct {
        const char *fileSystem;
        const char *shown;
        bool locked;
    } cases[] = {{"ExFAT", "ExFAT", false}, {"NTFS", "MS-DOS FAT32", true}, {"apfs", "apfs", true}};
    for (const auto &c : cases) {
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
    clock->advance(FormatDialog::listCloseMilliseconds);
    EXPECT_EQ(dialog.sortAttachedWindow(), nullptr);

    dialog.openMenuAction();
    dialog.mouseEixtView(false); // entered
    clock->advance(FormatDialog::listCloseMilliseconds);
    ASSERT_NE(dialog.sortAttachedWindow(), nullptr);
    dialog.formatTypeList()->selectSortType(dialog.formatTypeList()->row(1));
    EXPECT_EQ(dialog.typeLabel()->text(), "MS-DOS FAT32");
    EXPECT_EQ(dialog.sortAttachedWindow(), nullptr);
}

// A refresh while the dialog is up, and a new selection, still erase what the dialog showed.
TEST_F(DiskPageTest, FormatErasesTheVolumeShownEvenAfterARefresh)
{
    standardDisks();
    openPage();
    select("sdb1");
    passHold();
    QSignalSpy ended(page.get(), &DiskManagerPage::actionEnded);
    QStringList noticeTexts;
    answer = [&](QDialog *dialog) {
        if (auto *notice = qobject_cast<ActionEndDialog *>(dialog)) {
            noticeTexts << notice->titleLabel()->text();
            return 1;
        }
        auto *format = qobject_cast<FormatDialog *>(dialog);
        EXPECT_NE(format, nullptr);
        if (!format)
            return 0;
        // The stick goes away and comes back in another place of the list.
        setVolumes({
            FakeDiskUtil::volume("sdc1", {{"VolumeName", "Camera"}, {"Ejectable", true}}),
            FakeDiskUtil::volume("sdb1",
                                 {{"VolumeName", "STICK"}, {"FilesystemName", "MS-DOS FAT32"}, {"Ejectable", true}}),
        });
        page->getallVolumes();
        EXPECT_TRUE(waitReload());
        select("sdc1");
        format->nameTextFiled()->setText("backup");
        format->okButtonAction();
        EXPECT_TRUE(format->formatView()->isVisibleTo(format));
        return 1;
    };
    page->formatButtonAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !diskutil.runsOf("eraseVolume").isEmpty(); }, 5000));
    EXPECT_EQ(diskutil.runsOf("eraseVolume").front(),
              QStringList({"eraseVolume", "--expect-uuid", "sdb1-uuid", "MS-DOS FAT32", "BACKUP", "/dev/sdb1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->formatDialog()->isFormatting(); }, 5000));
    EXPECT_TRUE(noticeTexts.isEmpty());
    clock->advance(DiskManagerPage::endNoticeMilliseconds);
    EXPECT_EQ(noticeTexts, QStringList({"Format completed."}));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended.front().front().toBool());
}

TEST_F(DiskPageTest, AFailingUtilityShowsTheFailureNotice)
{
    standardDisks();
    diskutil.setAnswer("eraseVolume", 4, {},
                       "Pumicor disk tool: eraseVolume refused: /dev/sdb1 holds another volume now\n");
    diskutil.setAnswer("rename", 1, {}, "Pumicor disk tool: fatlabel failed\n");
    openPage();
    select("sdb1");
    QStringList details;
    answer = [&](QDialog *dialog) {
        if (auto *notice = qobject_cast<ActionEndDialog *>(dialog)) {
            details << notice->titleLabel()->text() + " | " + notice->detailLabel()->text();
        } else if (auto *format = qobject_cast<FormatDialog *>(dialog)) {
            format->okButtonAction();
        } else if (auto *rename = qobject_cast<RenameDialog *>(dialog)) {
            rename->inputName()->setText("X");
            rename->okButtonAction();
        }
        return 1;
    };
    QSignalSpy ended(page.get(), &DiskManagerPage::actionEnded);
    page->showRenameWindow();
    ASSERT_TRUE(ended.wait(5000));
    page->formatButtonAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->formatDialog()->isFormatting(); }, 5000));
    clock->advance(DiskManagerPage::endNoticeMilliseconds);
    ASSERT_EQ(ended.size(), 2);
    EXPECT_FALSE(ended[0].front().toBool());
    EXPECT_FALSE(ended[1].front().toBool());
    EXPECT_EQ(
        details,
        QStringList({"The volume could not be renamed. | Pumicor disk tool: fatlabel failed",
                     "The volume could not be formatted. | Pumicor disk tool: eraseVolume refused: /dev/sdb1 holds "
                     "another volume now"}));
}

} // namespace
