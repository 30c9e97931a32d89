#pragma once

#include "FakeDiskUtil.h"
#include "disks/DiskManagerPage.h"
#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A Disk Manager page over a fake disk utility, a mount-table double and a clock that moves
// when the test says. Dialogs are answered by `answer`, by their kind.
class DiskPageTest : public ::testing::Test {
protected:
    DiskPageTest();
    ~DiskPageTest() override;

    // Internal: sda2 mounted at "/", sda3 (FAT32, fixed); external: sdb1 (FAT32 stick),
    // sdc1 (ExFAT stick). Volumes by identifier.
    void standardDisks();
    // Sets one disk per volume given, each volume on a disk of its own.
    void setVolumes(const QList<QVariantMap> &volumes);
    // Makes the page (the first refresh as start-up asks it) and waits for its list.
    void openPage();
    // Waits for the next list to be swapped in.
    bool waitReload();
    // Moves the clock past the hold of the last refresh.
    void passHold() { clock->advance(DiskManagerPage::refreshHoldMilliseconds); }
    int rowOf(const QString &identifier) const;
    void select(const QString &identifier);

    ServicesScope scope;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeMountTable> mounts = std::make_shared<FakeMountTable>();
    FakeDiskUtil diskutil;
    std::unique_ptr<DiskManagerPage> page;
    std::unique_ptr<QSignalSpy> reloads;
    std::function<int(QDialog *)> answer;
};
