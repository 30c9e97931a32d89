#pragma once

#include "platform/FileRef.h"

#include <cstdint>

namespace platform {
class MountTable;
} // namespace platform

// The size a file or folder takes, as the tools show it.
class ItemSize {
public:
    ItemSize() = delete;

    // Total logical size of the files below a folder (links and folders count their own
    // size only), or the size of a file or link; read through a catalog the caller holds (a
    // worker copies it when it starts), and nothing counted on the pseudo file systems of
    // `mounts`.
    static uint64_t of(const platform::FileRef &ref, platform::Catalog &catalog, const platform::MountTable &mounts);
    // The same for one of many items of a scan: `counted` holds the files with several names
    // and the folders that earlier items of the scan counted, which count nothing here, and
    // gets this item's.
    static uint64_t of(const platform::FileRef &ref, platform::Catalog &catalog, const platform::MountTable &mounts,
                       platform::IdentitySet &counted);
};
