#pragma once

#include "platform/MountTable.h"
#include "shared/VolumeDetail.h"

#include <vector>

// The mounted volumes with their sizes, kinds and whether they can be ejected.
class DiskVolumes {
public:
    // Builds the list at once.
    DiskVolumes();

    // Builds the list again and returns it; the list stays owned by this object.
    const std::vector<VolumeDetail> &allDiskVolumes();
    const std::vector<VolumeDetail> &volumes() const { return volumes_; }

    static uint64_t getVolumeType(const platform::MountTable::Mount &mount, const platform::MountTable::Disk &disk);
    static bool getVolEjectFlag(const platform::MountTable::Mount &mount, const platform::MountTable::Disk &disk);

private:
    void enumVolumesInfo();

    std::vector<VolumeDetail> volumes_;
};
