/*
 * Builds the identity an item is checked against at removal. statx looks at the descriptor itself,
 * without following a link, and gives device, inode and type. Birth time is added when the file
 * system reports it; for a folder without one, its generation is used instead.
 */
#include "uninstaller/ListedIdentity.h"

#include "platform/Catalog.h"
#include "platform/Fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

int64_t nanoseconds(const struct statx_timestamp &time)
{
    // tv_sec 2 and tv_nsec 5 give 2,000,000,005.
    return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

std::optional<platform::ItemIdentity> ListedIdentity::at(int fd)
{
    struct statx st {};
    // The empty path with AT_EMPTY_PATH examines fd itself. A negative fd, such as a failed open
    // in of, gives nothing.
    if (fd < 0 || ::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return std::nullopt;
    platform::ItemIdentity identity{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, std::nullopt,
                                    mode_t(st.stx_mode & S_IFMT)};
    // The mask is checked because a requested birth time may still not be filled in.
    if (st.stx_mask & STATX_BTIME) {
        identity.born = nanoseconds(st.stx_btime);
    } else if (S_ISDIR(st.stx_mode)) {
        // The generation is read from the folder opened for reading; "." of the folder itself
        // is never a link.
        const platform::Fd folder(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        identity.generation = platform::folderGeneration(folder.get());
    }
    return identity;
}

std::optional<platform::ItemIdentity> ListedIdentity::of(const std::string &path)
{
    // O_PATH with O_NOFOLLOW opens the link itself, not its target.
    const platform::Fd item(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    return at(item.get());
}
