#include "platform/Catalog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

bool Catalog::Entry::isDirectory() const
{
    return S_ISDIR(mode);
}
bool Catalog::Entry::isSymlink() const
{
    return S_ISLNK(mode);
}
bool Catalog::Entry::isRegular() const
{
    return S_ISREG(mode);
}

int Catalog::Folder::readNames(std::vector<std::string> &names)
{
    std::vector<Entry> batch;
    for (;;) {
        const int read = this->names(batch, 256);
        for (Entry &entry : batch)
            names.push_back(std::move(entry.name));
        batch.clear();
        if (read <= 0)
            return read;
    }
}

namespace {

int64_t nanoseconds(const struct statx_timestamp &time)
{
    return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// What statx tells of `name` in `at`, the birth time included where the file system keeps one.
bool lookAt(int at, const char *name, int flags, Catalog::Entry &entry)
{
    struct statx st {};
    if (statx(at, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return false;
    entry.mode = st.stx_mode;
    entry.size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
    entry.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    entry.inode = st.stx_ino;
    entry.links = st.stx_nlink;
    entry.modified = nanoseconds(st.stx_mtime);
    entry.changed = nanoseconds(st.stx_ctime);
    entry.born = (st.stx_mask & STATX_BTIME) ? nanoseconds(st.stx_btime) : 0;
    return true;
}

// One open folder read with getdents64 straight into a buffer of its own: a stream of the C
// library would cost two more calls per folder (a check of the descriptor's flags and a stat
// of the folder, which adopt() has made already), and a walk opens hundreds of thousands.
class LinuxFolder : public Catalog::Folder {
public:
    // Takes ownership of fd.
    static std::unique_ptr<Catalog::Folder> adopt(int fd, Mounts mounts)
    {
        if (fd < 0)
            return nullptr;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
            const int saved = S_ISDIR(st.st_mode) ? errno : ENOTDIR;
            close(fd);
            errno = saved;
            return nullptr;
        }
        return std::unique_ptr<Catalog::Folder>(new LinuxFolder(fd, st.st_dev, st.st_ino, mounts));
    }

    ~LinuxFolder() override { close(fd_); }

    int read(std::vector<Catalog::Entry> &batch, size_t max) override
    {
        const size_t from = batch.size();
        for (;;) {
            const size_t wanted = max - (batch.size() - from);
            const size_t named = batch.size();
            const int read = names(batch, wanted);
            // An entry gone between the listing and the look is left out, and another read in
            // its place: a short batch means the end. What was listed before an error stays.
            const auto kept = std::remove_if(batch.begin() + ptrdiff_t(named), batch.end(),
                                             [this](Catalog::Entry &entry) { return !look(entry); });
            batch.erase(kept, batch.end());
            if (read < 0)
                return read;
            if (size_t(read) < wanted || batch.size() - from == max)
                return int(batch.size() - from);
        }
    }

    int names(std::vector<Catalog::Entry> &batch, size_t max) override
    {
        int count = 0;
        while (static_cast<size_t>(count) < max) {
            if (next_ == end_) {
                if (atEnd_)
                    break;
                if (!buffer_)
                    buffer_ = std::make_unique_for_overwrite<char[]>(kBuffer);
                const long got = syscall(SYS_getdents64, fd_, buffer_.get(), kBuffer);
                if (got < 0)
                    return -errno;
                next_ = 0;
                end_ = size_t(got);
                atEnd_ = got == 0;
                continue;
            }
            // The kernel's records have the layout of dirent64; the name ends with a zero.
            const char *record = buffer_.get() + next_;
            unsigned short length;
            std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
            next_ += length;
            const char *name = record + offsetof(dirent64, d_name);
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            batch.emplace_back().name = name;
            ++count;
        }
        return count;
    }

    bool look(Catalog::Entry &entry) const override
    {
        return lookAt(fd_, entry.name.c_str(), AT_SYMLINK_NOFOLLOW, entry);
    }

    std::unique_ptr<Catalog::Folder> openChild(const Catalog::Entry &entry) override
    {
        if (mounts_ == Mounts::Stay || !resolvesInOneCall())
            return adopt(openBelow(fd_, entry.name, O_RDONLY | O_DIRECTORY, mounts_), mounts_);
        // Asked to stay first, which costs one call as well: a refusal says a mount is there.
        const int fd = openBelow(fd_, entry.name, O_RDONLY | O_DIRECTORY, Mounts::Stay);
        if (fd >= 0 || errno != EXDEV)
            return adopt(fd, mounts_);
        auto child = adopt(openBelow(fd_, entry.name, O_RDONLY | O_DIRECTORY, mounts_), mounts_);
        if (child)
            static_cast<LinuxFolder &>(*child).bound_ = child->device() == device_;
        return child;
    }

    std::unique_ptr<Catalog::Folder> openParent() override
    {
        return adopt(openat(fd_, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC), mounts_);
    }

    dev_t device() const override { return device_; }
    ino_t inode() const override { return inode_; }
    bool boundAgain() const override { return bound_; }
    std::optional<uint32_t> generation() const override { return folderGeneration(fd_); }
    int descriptor() const override { return fd_; }

private:
    static constexpr size_t kBuffer = 32 * 1024;

    LinuxFolder(int fd, dev_t device, ino_t inode, Mounts mounts)
        : fd_(fd), device_(device), inode_(inode), mounts_(mounts)
    {
    }

    const int fd_;
    const dev_t device_;
    const ino_t inode_;
    const Mounts mounts_;
    std::unique_ptr<char[]> buffer_;
    size_t next_ = 0;
    size_t end_ = 0;
    bool atEnd_ = false;
    bool bound_ = false;
};

} // namespace

std::unique_ptr<Catalog::Folder> LinuxCatalog::open(const std::string &path, bool followLink)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0 && errno == ELOOP)
        errno = ENOTDIR; // a link when links are not followed: not a folder here
    return LinuxFolder::adopt(fd, mounts_);
}

std::unique_ptr<Catalog::Folder> LinuxCatalog::adopt(int fd) const
{
    return LinuxFolder::adopt(fd, mounts_);
}

bool LinuxCatalog::stat(const std::string &path, Entry &entry, bool followLink)
{
    if (path.empty() || !lookAt(AT_FDCWD, path.c_str(), followLink ? 0 : AT_SYMLINK_NOFOLLOW, entry))
        return false;
    const size_t slash = path.find_last_of('/');
    entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
    return true;
}

std::string LinuxCatalog::readLink(const std::string &path)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0)
        return {};
    target.resize(static_cast<size_t>(n));
    return target;
}

std::optional<uint32_t> folderGeneration(int fd)
{
    unsigned int generation = 0;
    if (fd < 0 || ioctl(fd, FS_IOC_GETVERSION, &generation) != 0)
        return std::nullopt;
    return uint32_t(generation);
}

std::string joinPath(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    // Exactly as long as needed: walks keep hundreds of thousands of these.
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    if (folder.back() != '/')
        path += '/';
    path += name;
    return path;
}

} // namespace platform
