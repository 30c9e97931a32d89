#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

// What an erase must see unchanged between its passes: the size, the parts that hold data
// (SEEK_DATA and SEEK_HOLE), the number of names and the change time. Data appended or
// written into a hole changes the size or the data map; data written in place changes only
// the change time, which the erase's own passes change too, so a shape is compared only with
// one read after the erase's own last write. A write within the same tick of the file
// system's clock as that read leaves the change time as it was and is not seen.
struct FileShape {
    using Extent = std::pair<off_t, off_t>; // [from, to)

    off_t size = 0;
    std::vector<Extent> data;
    nlink_t links = 0;
    struct timespec changed {};

    // Of the file open at `fd`; false with errno.
    static bool read(int fd, FileShape &shape);

    bool sameData(const FileShape &other) const { return size == other.size && data == other.data; }
    bool sameAs(const FileShape &other) const
    {
        return sameData(other) && links == other.links && changed.tv_sec == other.changed.tv_sec
               && changed.tv_nsec == other.changed.tv_nsec;
    }
};
