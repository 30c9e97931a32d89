#pragma once

#include "FakeDiskUtil.h"
#include "disks/DiskManagerPage.h"
#include "disks/DiskManagerPageModel.h"
#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The Disk Manager's model, or its page over one, on a fake disk utility, a mount-table
// double and a clock that moves when the test says. Dialogs are answered by `answer`, by
// their kind.
class DiskModelTest : public ::testing::Test {
protected:
    DiskModelTest();
    ~DiskModelTest() override;

    // Internal: sda2 mounted at "/", sda3 (FAT32, fixed); external: sdb1 (FAT32 stick),
    // sdc1 (ExFAT stick). Volumes by identifier.
    void standardDisks();
    // Sets one disk per volume given, each volume on a disk of its own.
    void setVolumes(const QList<QVariantMap> &volumes);
    // Makes the model alone, or the page over one, asks for the first refresh as start-up
    // does and waits for its list.
    void openModel();
    void openPage();
    // Waits for the next list to be swapped in.
    bool waitReload();
    // Moves the clock past the hold of the last refresh.
    void passHold() { clock->advance(DiskManagerPageModel::refreshHoldMilliseconds); }
    int rowOf(const QString &identifier) const;
    void select(const QString &identifier);
    DiskManagerDeps deps() const;

    ServicesScope scope;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeMountTable> mounts = std::make_shared<FakeMountTable>();
    FakeDiskUtil diskutil;
    std::unique_ptr<DiskManagerPageModel> ownModel;
    std::unique_ptr<DiskManagerPage> page;
    DiskManagerPageModel *model = nullptr;
    std::unique_ptr<QSignalSpy> reloads;
    std::function<int(QDialog *)> answer;

private:
    void watch();
};
