#include "PageFixture.h"

#include "disks/VolumeManager.h"
#include "platform/Run.h"

DiskPageTest::DiskPageTest()
{
    mounts->add("/");
    scope.modal->responder = [this](QDialog *dialog) { return answer ? answer(dialog) : int(QDialog::Rejected); };
    VolumeManager::changeIValue();
}

DiskPageTest::~DiskPageTest()
{
    page.reset();
    // A refresh still running reads the fake utility's bundle, which goes with the fixture.
    platform::Run::waitAll(std::chrono::seconds(10));
    VolumeManager::changeIValue();
}

void DiskPageTest::setVolumes(const QList<QVariantMap> &volumes)
{
    QVariantList disks;
    for (const QVariantMap &volume : volumes) {
        const QString id = volume.value("DeviceIdentifier").toString();
        disks.append(QVariantMap{{"DeviceIdentifier", id.left(3)},
                                 {"Content", "GUID_partition_scheme"},
                                 {"Partitions", QVariantList{QVariantMap{{"DeviceIdentifier", id}}}}});
        diskutil.setInfo(id, volume);
    }
    diskutil.setDisks(disks);
}

void DiskPageTest::standardDisks()
{
    setVolumes({
        FakeDiskUtil::volume("sda2", {{"MountPoint", "/"}, {"VolumeName", "System"}, {"FilesystemName", "ext4"}}),
        FakeDiskUtil::volume("sda3", {{"VolumeName", "Data"}, {"FilesystemName", "MS-DOS FAT32"}}),
        FakeDiskUtil::volume("sdb1",
                             {{"VolumeName", "STICK"}, {"FilesystemName", "MS-DOS FAT32"}, {"Ejectable", true}}),
        FakeDiskUtil::volume("sdc1", {{"VolumeName", "Camera"}, {"Ejectable", true}}),
    });
}

void DiskPageTest::openPage()
{
    page = std::make_unique<DiskManagerPage>(
        DiskManagerDeps{clock, scope.workspace, mounts, diskutil.folder() + "/no-mountinfo"});
    reloads = std::make_unique<QSignalSpy>(page.get(), &DiskManagerPage::volumesReloaded);
    page->getallVolumes();
    ASSERT_TRUE(waitReload());
}

bool DiskPageTest::waitReload()
{
    const qsizetype before = reloads->size();
    return reloads->wait(5000) || reloads->size() > before;
}

int DiskPageTest::rowOf(const QString &identifier) const
{
    for (int row = 0; row < page->numberOfRowsInTableView(); ++row) {
        const VolumeRecord *volume = page->volumeAtRow(row);
        if (volume && volume->volumePath == identifier)
            return row;
    }
    return -1;
}

void DiskPageTest::select(const QString &identifier)
{
    ASSERT_TRUE(page->shouldSelectRow(rowOf(identifier))) << identifier.toStdString();
}
