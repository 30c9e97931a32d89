/*
 * Sets up the shared Disk Manager fixture: a root mount, a modal responder that defers to answer
 * or else rejects, and listings built from volume records. openModel and openPage build the object
 * under test from deps(), ask for a refresh and wait for volumesReloaded. Teardown destroys page
 * and model, then waits for outstanding runs before the members go.
 */
#include "PageFixture.h"

#include "disks/VolumeManager.h"
#include "platform/Run.h"

DiskModelTest::DiskModelTest()
{
    mounts->add("/");
    // With no answer set, every dialog is rejected.
    scope.modal->responder = [this](QDialog *dialog) { return answer ? answer(dialog) : int(QDialog::Rejected); };
    VolumeManager::changeIValue();
}

DiskModelTest::~DiskModelTest()
{
    // Page and own model are destroyed first, then outstanding runs are waited for, all before the
    // member fake utility is destroyed.
    page.reset();
    ownModel.reset();
    // A refresh still running reads the fake utility's bundle, which goes with the fixture.
    platform::Run::waitAll(std::chrono::seconds(10));
    VolumeManager::changeIValue();
}

void DiskModelTest::setVolumes(const QList<QVariantMap> &volumes)
{
    QVariantList disks;
    for (const QVariantMap &volume : volumes) {
        // Each volume gets a disk named by the first three characters of its identifier, so "sdb1"
        // sits on "sdb".
        const QString id = volume.value("DeviceIdentifier").toString();
        disks.append(QVariantMap{{"DeviceIdentifier", id.left(3)},
                                 {"Content", "GUID_partition_scheme"},
                                 {"Partitions", QVariantList{QVariantMap{{"DeviceIdentifier", id}}}}});
        diskutil.setInfo(id, volume);
    }
    diskutil.setDisks(disks);
}

void DiskModelTest::standardDisks()
{
    setVolumes({
        FakeDiskUtil::volume("sda2", {{"MountPoint", "/"}, {"VolumeName", "System"}, {"FilesystemName", "ext4"}}),
        FakeDiskUtil::volume("sda3", {{"VolumeName", "Data"}, {"FilesystemName", "MS-DOS FAT32"}}),
        FakeDiskUtil::volume("sdb1",
                             {{"VolumeName", "STICK"}, {"FilesystemName", "MS-DOS FAT32"}, {"Ejectable", true}}),
        FakeDiskUtil::volume("sdc1", {{"VolumeName", "Camera"}, {"Ejectable", true}}),
    });
}

DiskManagerDeps DiskModelTest::deps() const
{
    // The mount-info path names a file that nothing here creates.
    return DiskManagerDeps{clock, scope.workspace, mounts, diskutil.folder() + "/no-mountinfo"};
}

void DiskModelTest::openModel()
{
    ownModel = std::make_unique<DiskManagerPageModel>(deps());
    model = ownModel.get();
    watch();
}

void DiskModelTest::openPage()
{
    page = std::make_unique<DiskManagerPage>(deps());
    model = &page->model();
    watch();
}

void DiskModelTest::watch()
{
    reloads = std::make_unique<QSignalSpy>(model, &DiskManagerPageModel::volumesReloaded);
    model->refresh();
    ASSERT_TRUE(waitReload());
}

bool DiskModelTest::waitReload()
{
    // The result is true if wait reports the signal, or if the count has grown past the one taken
    // just before waiting.
    const qsizetype before = reloads->size();
    // Long enough for a loaded machine under ThreadSanitizer; a reload that comes returns at once.
    return reloads->wait(30000) || reloads->size() > before;
}

int DiskModelTest::rowOf(const QString &identifier) const
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const VolumeRecord *volume = model->volumeAtRow(row);
        // Rows are matched on volumePath; header rows give null and are passed over. An identifier
        // that is not listed gives -1.
        if (volume && volume->volumePath == identifier)
            return row;
    }
    return -1;
}

void DiskModelTest::select(const QString &identifier)
{
    const int row = rowOf(identifier);
    // On a page, selection goes through the page's shouldSelectRow. The assertion fails for a
    // missing identifier or a header row.
    ASSERT_TRUE(page ? page->shouldSelectRow(row) : model->select(row)) << identifier.toStdString();
}
