#pragma once

#include <QString>

#include <cstdint>
#include <string>

// One mounted volume of the volume list.
struct VolumeDetail {
    enum Type : uint64_t { Local = 1, ExternalBus = 2, CDorDVD = 3, Network = 4, Removable = 5 };

    int volRefNumber = 0; // the kernel's mount id
    uint64_t volType = 0;
    bool bIsDefaultVol = false; // mounted on "/"
    QString volumeName;
    QString freeSpace; // size texts of nFreeSize and nTotalSize
    QString totalSpace;
    std::string volRootDir;
    bool canEject = false;
    uint64_t nTotalSize = 0;
    uint64_t nFreeSize = 0;
};
