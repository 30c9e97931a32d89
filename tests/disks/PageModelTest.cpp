/*
 * Tests the Disk Manager model against the fake utility. It covers how volumes split into Internal
 * and External sections under header rows, which actions each volume enables, and how mount
 * changes and refreshes merge under the hold. It also checks the exact arguments of rename, erase,
 * mount and First Aid runs. Plain tests call static helpers with hand-built records. Fixture tests
 * set listings, open the model, then compare its signals with diskutil's logged runs. The
 * ManualClock moves the refresh hold, the First Aid pause and the end-notice delay only when a
 * test advances it.
 */
#include "PageFixture.h"

#include "disks/FirstAidRun.h"
#include "disks/MountWatcher.h"

#include <QTest>

namespace {

using Action = DiskManagerPageModel::Action;

// Rows are: header 0, sda2 and sda3 at 1 and 2, header 3, then sdb1 and sdc1 at 4 and 5, six in
// all. Fixed volumes land in Internal and ejectable ones in External.
TEST_F(DiskModelTest, FixedVolumesAreInternalEjectableOnesExternal)
{
    standardDisks();
    openModel();
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->internalCount(), 2);
    EXPECT_TRUE(model->isHeaderRow(0));
    EXPECT_TRUE(model->isHeaderRow(3));
    EXPECT_EQ(model->headerTitle(0), "Internal");
    EXPECT_EQ(model->headerTitle(3), "External");
    EXPECT_EQ(rowOf("sda2"), 1);
    EXPECT_EQ(rowOf("sda3"), 2);
    EXPECT_EQ(rowOf("sdb1"), 4);
    EXPECT_EQ(rowOf("sdc1"), 5);

    // The first volume is selected; a header cannot be, a volume can.
    EXPECT_EQ(model->selectedRow(), 1);
    // Selecting a header fails and leaves the selection unchanged.
    EXPECT_FALSE(model->select(3));
    EXPECT_EQ(model->selectedRow(), 1);
    EXPECT_TRUE(model->select(5));
    EXPECT_EQ(model->selectedVolume()->volumeName, "Camera");
}

TEST_F(DiskModelTest, WithoutInternalVolumesTheFirstExternalOneIsSelected)
{
    setVolumes({FakeDiskUtil::volume("sdb1", {{"Ejectable", true}})});
    openModel();
    EXPECT_EQ(model->internalCount(), 0);
    // Row 2 means the only volume follows two rows even with no internal volumes, so the Internal
    // header is still counted.
    EXPECT_EQ(model->selectedRow(), 2);
    EXPECT_EQ(model->selectedVolume()->volumePath, "sdb1");
}

// An ordinary Linux desktop: unlabelled root and /home, the /home type taken from the mount
// table where blkid failed (the utility gives it as FilesystemName either way).
TEST_F(DiskModelTest, UnlabelledRootAndHomeAreListedAsUntitledInInternal)
{
    // volume() removes a key given this value, so the record has no VolumeName and the model falls
    // back to "Untitled".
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
    openModel();
    EXPECT_TRUE(model->emptyText().isEmpty());
    EXPECT_EQ(model->internalCount(), 2);
    // The "/" volume gets the system icon and no Format; the internal /home volume and the
    // external stick can both be formatted.
    for (const auto &c : cases) {
        ASSERT_EQ(rowOf(c.id), c.row) << c.id;
        const VolumeRecord *volume = model->volumeAtRow(c.row);
        EXPECT_EQ(volume->volumeName, "Untitled") << c.id;
        EXPECT_EQ(DiskManagerPageModel::iconName(*volume), c.icon) << c.id;
        EXPECT_EQ(DiskManagerPageModel::actionStates(*volume)[Action::Format], c.format) << c.id;
    }
}

TEST_F(DiskModelTest, AnEmptyListHasNoRowsAndSaysSo)
{
    setVolumes({});
    openModel();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->selectedVolume(), nullptr);
    EXPECT_EQ(model->emptyText(), "No volumes found");
    // A vector of ActionCount false values: with nothing selected, every action is off.
    EXPECT_EQ(model->selectedActionStates(), std::vector<bool>(Action::ActionCount));
}

// Read across, an unmounted stick allows only Eject and Mount. The "/" volume loses Format, Eject
// and Mount. NTFS loses Rename. APFS with no mount point loses everything. A fixed ExFAT volume
// with free bytes but no mount point still allows Rename, Format, Open and First Aid.
TEST(DiskActions, EnabledByTheVolume)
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
        v.canEject = ejectable;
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
        EXPECT_EQ(DiskManagerPageModel::actionStates(c.volume), c.states) << c.what;
}

TEST_F(DiskModelTest, AMountRefreshesAndABurstGivesOneTrailingRefresh)
{
    standardDisks();
    openModel();
    select("sdc1");
    passHold();
    // List runs so far, so the later checks count only those this test causes.
    const int listsBefore = int(diskutil.runsOf("list").size());

    setVolumes({
        FakeDiskUtil::volume("sda2", {{"MountPoint", "/"}, {"VolumeName", "System"}}),
        FakeDiskUtil::volume("sdc1", {{"VolumeName", "Camera"}, {"Ejectable", true}}),
        FakeDiskUtil::volume("sdd1", {{"VolumeName", "NEWSTICK"}, {"Ejectable", true}}),
    });
    mounts->add("/media/u/NEWSTICK");
    auto *watcher = model->findChild<MountWatcher *>();
    ASSERT_NE(watcher, nullptr);
    QSignalSpy mounted(watcher, &MountWatcher::onVolumeMount);
    // The added mount must give exactly one onVolumeMount carrying its path, and a reload follows.
    watcher->mountTableChanged();
    ASSERT_EQ(mounted.size(), 1);
    EXPECT_EQ(mounted.front().front().toString(), "/media/u/NEWSTICK");
    ASSERT_TRUE(waitReload());
    EXPECT_GE(rowOf("sdd1"), 0);
    EXPECT_EQ(model->selectedVolume()->volumePath, "sdc1"); // the selection stays where it still exists

    // Two more within the hold: nothing now, one refresh once it has passed.
    mounts->volumes.pop_back();
    // The mount just added is removed, then a refresh is asked for directly.
    QSignalSpy unmounted(watcher, &MountWatcher::onVolumeUnmount);
    watcher->mountTableChanged();
    model->refresh();
    EXPECT_EQ(unmounted.size(), 1);
    QCoreApplication::processEvents();
    // listsBefore + 1 is the mount's reload. The unmount and the direct refresh inside the hold
    // add nothing yet; after passHold they give exactly one more list run, not two.
    EXPECT_EQ(diskutil.runsOf("list").size(), listsBefore + 1);
    passHold();
    ASSERT_TRUE(waitReload());
    EXPECT_EQ(diskutil.runsOf("list").size(), listsBefore + 2);
}

// FAT32 names are upper-cased and cut to 11 characters, ExFAT names cut to 15. Blank or empty
// names start no run. A cut name yields a notice that quotes the name sent, and the run addresses
// the volume by its DiskUUID.
TEST_F(DiskModelTest, RenameNormalisesForFat32CutsToTheLimitAndSaysSo)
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
    openModel();
    for (const auto &c : cases) {
        select(c.volume);
        const qsizetype before = diskutil.runsOf("rename").size();
        QSignalSpy ended(model, &DiskManagerPageModel::actionEnded);
        QSignalSpy notices(model, &DiskManagerPageModel::notice);
        const VolumeRecord *asked = model->askRename();
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->volumePath, c.volume);
        model->rename(c.typed);
        // processEvents lets any queued start happen before the checks that nothing was logged and
        // that actionEnded never fired.
        if (!c.sent) {
            QCoreApplication::processEvents();
            EXPECT_EQ(diskutil.runsOf("rename").size(), before) << c.typed;
            EXPECT_TRUE(ended.isEmpty());
            continue;
        }
        ASSERT_TRUE(ended.wait(5000)) << c.typed;
        EXPECT_TRUE(ended.front().front().toBool());
        const QList<QStringList> runs = diskutil.runsOf("rename");
        ASSERT_EQ(runs.size(), before + 1);
        EXPECT_EQ(runs.back(), QStringList({"rename", QString(c.volume) + "-uuid", c.sent}));
        ASSERT_EQ(notices.size(), c.told ? 1 : 0) << c.typed;
        if (c.told) {
            EXPECT_EQ(notices.front()[0].toString(), "The name was shortened.");
            EXPECT_TRUE(notices.front()[1].toString().contains(QString("named '%1'").arg(c.sent)));
        }
        // Each success reloads after the hold, and the next case's select needs those new rows.
        passHold();
        ASSERT_TRUE(waitReload()); // a new list, not an invented mount point
    }
}

// ext4 is cut at 16 UTF-8 bytes. In "été-été-ét" each "é" is 2 bytes, giving 15 bytes, and the
// next "é" would make 17. ExFAT counts UTF-16 units up to 15: "fourteen1234" plus two emoji is 12
// + 4 = 16, so one emoji is dropped whole, leaving 14.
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

// A blank or empty name becomes "NEW". A FAT32 target upper-cases and cuts to 11, while ExFAT
// keeps all 19 characters. The NTFS case, asked for ExFAT, erases as MS-DOS FAT32. APFS becomes a
// rename by UUID plus a reformat by identifier. Each eraseVolume run passes --expect-uuid and ends
// with the device node.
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

// A refresh while the dialog is up, and a new selection, still erase what the dialog showed.
TEST_F(DiskModelTest, FormatErasesTheVolumeAskedForEvenAfterARefresh)
{
    standardDisks();
    openModel();
    select("sdb1");
    passHold();
    // askFormat fixes sdb1 as the target; the reordered list and the move to sdc1 afterwards must
    // not change it.
    ASSERT_NE(model->askFormat(), nullptr);
    // The stick goes away and comes back in another place of the list.
    setVolumes({
        FakeDiskUtil::volume("sdc1", {{"VolumeName", "Camera"}, {"Ejectable", true}}),
        FakeDiskUtil::volume("sdb1",
                             {{"VolumeName", "STICK"}, {"FilesystemName", "MS-DOS FAT32"}, {"Ejectable", true}}),
    });
    model->refresh();
    ASSERT_TRUE(waitReload());
    select("sdc1");

    QSignalSpy erased(model, &DiskManagerPageModel::formatEnded);
    QSignalSpy notices(model, &DiskManagerPageModel::notice);
    QSignalSpy ended(model, &DiskManagerPageModel::actionEnded);
    // The name is upper-cased for FAT32, and the run uses sdb1's UUID and device even though sdc1
    // is selected.
    model->format("backup", "MS-DOS FAT32");
    ASSERT_TRUE(erased.wait(5000));
    EXPECT_EQ(diskutil.runsOf("eraseVolume"), QList<QStringList>({{"eraseVolume", "--expect-uuid", "sdb1-uuid",
                                                                   "MS-DOS FAT32", "BACKUP", "/dev/sdb1"}}));
    // formatEnded comes first; the success notice waits until endNoticeMilliseconds has passed on
    // the clock.
    EXPECT_TRUE(notices.isEmpty());
    clock->advance(DiskManagerPageModel::endNoticeMilliseconds);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.front(), QVariantList({"Format completed.", "'STICK' has been formatted."}));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended.front().front().toBool());
}

// Each failure notice pairs a fixed title with the utility's stderr minus its trailing line break.
// The format notice comes last because it waits for the end-notice delay.
TEST_F(DiskModelTest, AFailingUtilityGivesTheFailureNotice)
{
    standardDisks();
    diskutil.setAnswer("eraseVolume", 4, {},
                       "Pumicor disk tool: eraseVolume refused: /dev/sdb1 holds another volume now\n");
    diskutil.setAnswer("rename", 1, {}, "Pumicor disk tool: fatlabel failed\n");
    diskutil.setAnswer("eject", 1, {}, "Pumicor disk tool: the stick is busy\n");
    openModel();
    select("sdb1");
    QSignalSpy notices(model, &DiskManagerPageModel::notice);
    QSignalSpy ended(model, &DiskManagerPageModel::actionEnded);
    model->askRename();
    model->rename("X");
    ASSERT_TRUE(ended.wait(5000));
    model->eject();
    ASSERT_TRUE(ended.wait(5000));
    model->askFormat();
    model->format("", "MS-DOS FAT32");
    // The temporary spy exists before wait begins, so a formatEnded emitted during the wait is
    // caught.
    ASSERT_TRUE(QSignalSpy(model, &DiskManagerPageModel::formatEnded).wait(5000));
    clock->advance(DiskManagerPageModel::endNoticeMilliseconds);
    ASSERT_EQ(ended.size(), 3);
    for (const QList<QVariant> &end : ended)
        EXPECT_FALSE(end.front().toBool());
    EXPECT_EQ(notices, QList<QVariantList>({
                           {"The volume could not be renamed.", "Pumicor disk tool: fatlabel failed"},
                           {"The volume could not be ejected.", "Pumicor disk tool: the stick is busy"},
                           {"The volume could not be formatted.",
                            "Pumicor disk tool: eraseVolume refused: /dev/sdb1 holds another volume now"},
                       }));
}

// sdd1 has an empty MountPoint and no free space, so it counts as unmounted.
TEST_F(DiskModelTest, OpenShowsTheMountPointAndMountGoesByTheDevice)
{
    setVolumes({
        FakeDiskUtil::volume("sda2", {{"MountPoint", "/"}}),
        FakeDiskUtil::volume("sdd1", {{"MountPoint", ""}, {"FreeSpace", 0}, {"Ejectable", true}}),
    });
    openModel();
    model->open();
    EXPECT_EQ(scope.workspace->openedPaths(), std::vector<std::string>({"/"}));
    select("sdd1");
    model->open(); // not mounted: nothing to show
    EXPECT_EQ(scope.workspace->openedPaths().size(), 1u);
    QSignalSpy ended(model, &DiskManagerPageModel::actionEnded);
    // The mount run names the volume by its identifier, not by its device node.
    model->mountOrUnmount();
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(diskutil.runsOf("mount"), QList<QStringList>({{"mount", "sdd1"}}));
}

// start() moves the clock itself, so each test begins with the utility already launched.
class FirstAidModel : public DiskModelTest {
protected:
    // Asks for First Aid on the stick and starts it; the clock is moved past the pause.
    void start(bool repair)
    {
        standardDisks();
        openModel();
        select("sdb1");
        ASSERT_NE(model->askFirstAid(), nullptr);
        // startFirstAid returns the record it will check; null means nothing started.
        const VolumeRecord *checked = model->startFirstAid(repair);
        ASSERT_NE(checked, nullptr);
        EXPECT_EQ(checked->volumeName, "STICK");
        EXPECT_EQ(diskutil.runs().size(), 1 + 4); // nothing before the pause
        clock->advance(DiskManagerPageModel::firstAidDelayMilliseconds);
    }
};

TEST_F(FirstAidModel, VerifyRunsOnTheDeviceAndNoSecondStartsMeanwhile)
{
    diskutil.setAnswer("verifyvolume", 0, "Checking /dev/sdb1\n");
    diskutil.holdUntilReleased("verifyvolume");
    start(false);
    QSignalSpy output(model, &DiskManagerPageModel::firstAidOutput);
    QSignalSpy finished(model, &DiskManagerPageModel::firstAidFinished);
    ASSERT_TRUE(output.wait(5000));
    // The model passes each chunk through unchanged, trailing line break included.
    EXPECT_EQ(output.front()[0].toString(), "Checking /dev/sdb1\n");
    EXPECT_EQ(diskutil.runsOf("verifyvolume"), QList<QStringList>({{"verifyvolume", "/dev/sdb1"}}));

    EXPECT_TRUE(model->isFirstAidRunning());
    EXPECT_FALSE(model->selectedActionStates()[Action::FirstAid]);
    // During a held run the First Aid action is off, and both ask and start return null.
    EXPECT_EQ(model->askFirstAid(), nullptr);
    EXPECT_EQ(model->startFirstAid(true), nullptr);

    diskutil.release("verifyvolume");
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.front()[0].toBool());
    EXPECT_FALSE(model->isFirstAidRunning());
    EXPECT_TRUE(model->selectedActionStates()[Action::FirstAid]);
}

TEST_F(FirstAidModel, RepairThatFindsProblemsSaysWhy)
{
    diskutil.setAnswer("repairvolume", 1, "Checking\n",
                       "Pumicor disk tool: the volume has problems it could not repair\n");
    start(true);
    QSignalSpy finished(model, &DiskManagerPageModel::firstAidFinished);
    ASSERT_TRUE(finished.wait(5000));
    // Failure carries false and stderr without its trailing line break.
    EXPECT_EQ(finished.front(),
              QVariantList({false, "Pumicor disk tool: the volume has problems it could not repair"}));
    EXPECT_EQ(diskutil.runsOf("repairvolume"),
              QList<QStringList>({{"repairvolume", "--expect-uuid", "sdb1-uuid", "/dev/sdb1"}}));
}

TEST_F(FirstAidModel, AMountedVolumeNeedsUnmountAndVerify)
{
    diskutil.setAnswer(
        "verifyvolume", FirstAidRun::needsUnmountStatus,
        "Finished: Verify needs /dev/sdb1 unmounted: MS-DOS FAT32 volumes are checked only while nothing uses them\n");
    start(false);
    QSignalSpy needsUnmount(model, &DiskManagerPageModel::firstAidNeedsUnmount);
    QSignalSpy finished(model, &DiskManagerPageModel::firstAidFinished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(needsUnmount.size(), 1);

    // Another selection meanwhile does not retarget the second run.
    select("sdc1");
    // The second argument gives the run with --unmount and --expect-uuid, and it still targets
    // sdb1 although sdc1 is now selected.
    ASSERT_NE(model->startFirstAid(false, true), nullptr);
    clock->advance(DiskManagerPageModel::firstAidDelayMilliseconds);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(diskutil.runsOf("verifyvolume"),
              QList<QStringList>({{"verifyvolume", "/dev/sdb1"},
                                  {"verifyvolume", "--unmount", "--expect-uuid", "sdb1-uuid", "/dev/sdb1"}}));
}

TEST_F(FirstAidModel, StoppingEndsTheUtilityAndAStopBeforeThePauseStartsNothing)
{
    diskutil.holdUntilReleased("verifyvolume");
    start(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !diskutil.runsOf("verifyvolume").isEmpty(); }, 5000));
    QSignalSpy finished(model, &DiskManagerPageModel::firstAidFinished);
    model->stopFirstAid();
    ASSERT_TRUE(finished.wait(5000)); // ended by the stop, not by a release
    EXPECT_FALSE(finished.front()[0].toBool());
    EXPECT_FALSE(model->isFirstAidRunning());

    // A stop before the pause finishes at once with "First Aid was stopped." (the spy's second
    // entry), and advancing the clock afterwards starts no second verifyvolume.
    ASSERT_NE(model->startFirstAid(false), nullptr);
    model->stopFirstAid();
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished.back(), QVariantList({false, "First Aid was stopped."}));
    clock->advance(DiskManagerPageModel::firstAidDelayMilliseconds);
    QCoreApplication::processEvents();
    EXPECT_EQ(diskutil.runsOf("verifyvolume").size(), 1);
}

} // namespace
