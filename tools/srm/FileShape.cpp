/*
 * Reads a file's shape through its descriptor: fstat gives the size, link count and change time,
 * and extentsOf maps the data below that size with SEEK_DATA and SEEK_HOLE.
 */
#include "FileShape.h"

#include <cerrno>
#include <unistd.h>

namespace {

// The allocated parts of the first `size` bytes. Where the file system cannot tell, all of it.
std::vector<FileShape::Extent> extentsOf(int fd, off_t size)
{
    std::vector<FileShape::Extent> extents;
    for (off_t at = 0; at < size;) {
        const off_t data = lseek(fd, at, SEEK_DATA);
        if (data < 0) {
            // ENXIO means no data lies at or past `at`; any other error drops what was found and
            // counts the whole file as data.
            if (errno != ENXIO)
                extents.assign(1, {0, size});
            break;
        }
        if (data >= size)
            break;
        off_t end = lseek(fd, data, SEEK_HOLE);
        if (end < 0 || end > size)
            end = size;
        extents.emplace_back(data, end);
        at = end;
    }
    return extents;
}

} // namespace

bool FileShape::read(int fd, FileShape &shape)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    shape.size = st.st_size;
    shape.links = st.st_nlink;
    shape.changed = st.st_ctim;
    shape.data = extentsOf(fd, st.st_size);
    return true;
}
