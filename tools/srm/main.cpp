// srm: overwrites a file and removes it, so that its former content cannot be read back.
//
//   srm [-sEmzfvr] [--progress] [--in=FDEV:FINO:FMNT:DEV:INO:MNT] [--] PATH
//
//   -s  one pass          -E  three passes        -m  seven passes     (none: 35 passes)
//   -z  a last pass of zeros        -f  a missing PATH is not an error
//   -v  one line per pass, and what was done instead of overwriting, on standard error
//   -r  PATH may be a folder: everything in it is erased, then the emptied folders removed
//   --progress  "progress BYTES" on standard output each time a block is on the disk
//   --in  who the folder holding PATH (device, inode, mount id) and PATH itself were when
//         they were chosen: anything else found there now is left alone, and a missing PATH
//         is an error even with -f
//
// PATH is absolute. "-" reads it from standard input instead, up to a NUL byte or the end:
// a name that is not valid text still arrives byte for byte.
//
// Only the allocated parts of a file are overwritten (the holes of a sparse file stay holes),
// so erasing never needs more room than the file already holds. A file that its rights or an
// immutable mark keep from being written is made writable on itself, and put back as it was
// when the erase fails. A link is removed as a link, its target untouched; a file with other
// names (hard links) is left whole, since overwriting it would destroy the content under its
// other names; other kinds of file (FIFOs, sockets, devices) are refused. Nothing is reached
// through a link, and a folder walk never enters another mount. Exit status: 0 done, 1 a
// failure, 2 bad usage. SIGTERM ends the work between two blocks.
#include "platform/Fd.h"
#include "platform/FileMarks.h"
#include "platform/FolderWalk.h"
#include "platform/OpenBelow.h"
#include "shredder/ItemPlace.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::Fd;

volatile sig_atomic_t stopRequested = 0;

void onTerminate(int)
{
    stopRequested = 1;
}

struct Options {
    int passes = 35;
    bool zeroPass = false;
    bool force = false;
    bool verbose = false;
    bool recurse = false;
    bool keep = false; // overwrite only, for tests that read the result
    bool progress = false;
    std::optional<ItemPlace> expected;
    std::string path;
};

void say(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::fputs("srm: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

// xoshiro256**: fast enough that random passes run at the disk's speed, seeded by the kernel.
class Random {
public:
    Random()
    {
        if (getrandom(s_, sizeof s_, 0) != static_cast<ssize_t>(sizeof s_))
            for (uint64_t &word : s_)
                word = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(&word);
    }
    uint64_t next()
    {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    void fill(unsigned char *data, size_t size)
    {
        size_t at = 0;
        for (; at + 8 <= size; at += 8) {
            const uint64_t word = next();
            std::memcpy(data + at, &word, 8);
        }
        for (; at < size; ++at)
            data[at] = static_cast<unsigned char>(next());
    }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4];
};

// What pass `index` of `count` writes: -1 for random data, else a byte. The last pass is
// random, so what stays on the disk tells nothing of the patterns before it.
int passPattern(int index, int count)
{
    static const unsigned char fixed[] = {0x00, 0xFF, 0x55, 0xAA, 0x92, 0x49, 0x24, 0x6D, 0xB6, 0xDB};
    if (index == count - 1 || index % 2 == 1)
        return -1;
    return fixed[(index / 2) % sizeof fixed];
}

// Opens a file for writing through a descriptor held on it (O_PATH), making it writable on
// itself where its rights (a read-only mode) or, for root, an immutable or append-only mark
// refuse it; restore() puts back what was changed.
class WriteAccess {
public:
    WriteAccess(int place, const struct stat &st)
        : self_("/proc/self/fd/" + std::to_string(place)), mode_(st.st_mode & 07777)
    {
    }

    // A descriptor open for writing, or -1 with errno.
    int open()
    {
        for (;;) {
            const int fd = ::open(self_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0)
                return fd;
            const int error = errno;
            if (!(error == EPERM && !flagsChanged_ && clearMarks())
                && !(error == EACCES && !modeChanged_ && addWrite())) {
                errno = error;
                return -1;
            }
        }
    }

    void restore()
    {
        if (modeChanged_ && chmod(self_.c_str(), mode_) == 0)
            modeChanged_ = false;
        if (flagsChanged_) {
            Fd fd(::open(self_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            if (fd.ok() && platform::restoreMarks(fd.get(), flags_))
                flagsChanged_ = false;
        }
    }

private:
    bool clearMarks()
    {
        Fd fd(::open(self_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.ok() || !platform::clearImmutable(fd.get(), FS_IMMUTABLE_FL | FS_APPEND_FL, flags_))
            return false;
        flagsChanged_ = true;
        return true;
    }

    bool addWrite()
    {
        if ((mode_ & S_IWUSR) || chmod(self_.c_str(), mode_ | S_IWUSR) != 0)
            return false;
        modeChanged_ = true;
        return true;
    }

    std::string self_;
    mode_t mode_;
    int flags_ = 0;
    bool flagsChanged_ = false;
    bool modeChanged_ = false;
};

constexpr size_t blockSize = 4 << 20;
constexpr size_t blocksInFlight = 4;

class Eraser {
public:
    explicit Eraser(const Options &options) : options_(options) {}

    // Erases the entry `name` of the open folder `parent`; `shown` names it in messages.
    // Returns true when it is gone.
    // With `chosen`, only while the entry is still the item chosen.
    bool eraseEntry(int parent, const std::string &name, const std::string &shown, const ItemPlace *chosen = nullptr)
    {
        struct stat st {};
        if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && options_.force && !chosen)
                return true;
            return fail(shown, errno);
        }
        if (chosen && (st.st_dev != chosen->device || st.st_ino != chosen->inode)) {
            say("%s: changed since it was chosen (moved, replaced or mounted over), left alone", shown.c_str());
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            if (options_.keep)
                return true;
            if (unlinkat(parent, name.c_str(), 0) != 0)
                return fail(shown, errno);
            if (options_.verbose)
                say("%s: a link: removed the link, its target untouched", shown.c_str());
            return true;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!options_.recurse) {
                say("%s: is a folder (use -r)", shown.c_str());
                return false;
            }
            return eraseFolder(parent, name, shown);
        }
        if (!S_ISREG(st.st_mode)) {
            say("%s: not a regular file, left alone", shown.c_str());
            return false;
        }
        return eraseFile(parent, name, shown, st);
    }

private:
    bool fail(const std::string &shown, int error)
    {
        say("%s: %s", shown.c_str(), std::strerror(error));
        return false;
    }

    bool stopped(const std::string &shown)
    {
        if (!stopRequested)
            return false;
        say("%s: stopped", shown.c_str());
        return true;
    }

    bool otherNames(const std::string &shown)
    {
        say("%s: not shredded: other names exist", shown.c_str());
        return false;
    }

    bool eraseFile(int parent, const std::string &name, const std::string &shown, const struct stat &seen)
    {
        if (seen.st_nlink > 1)
            return otherNames(shown);
        // Held by a descriptor that cannot read or write: its rights may have to change first,
        // and they change on this very file, never again through its name.
        Fd place(openat(parent, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!place.ok())
            return fail(shown, errno);
        struct stat st {};
        if (fstat(place.get(), &st) != 0)
            return fail(shown, errno);
        if (!S_ISREG(st.st_mode) || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
            say("%s: changed while being erased, left alone", shown.c_str());
            return false;
        }
        const uint64_t folderMount = platform::mountIdOf(parent);
        if (folderMount && platform::mountIdOf(place.get()) != folderMount) {
            say("%s: another file system is mounted on it, left alone", shown.c_str());
            return false;
        }
        if (st.st_nlink > 1)
            return otherNames(shown);
        WriteAccess access(place.get(), st);
        Fd file(access.open());
        if (!file.ok())
            return fail(shown, errno);
        const bool done =
            overwrite(file.get(), st.st_size, shown)
            && (options_.keep
                || ((ftruncate(file.get(), 0) == 0 || fail(shown, errno)) && renameAndUnlink(parent, name, shown, st)));
        if (!done || options_.keep)
            access.restore();
        return done;
    }

    // The allocated parts of the first `size` bytes: holes stay holes, so that no pass needs
    // more room than the file already holds. Where the file system cannot tell, all of it.
    static std::vector<std::pair<off_t, off_t>> extentsOf(int fd, off_t size)
    {
        std::vector<std::pair<off_t, off_t>> extents;
        for (off_t at = 0; at < size;) {
            const off_t data = lseek(fd, at, SEEK_DATA);
            if (data < 0) {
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

    void reportProgress(uint64_t bytes)
    {
        if (!options_.progress)
            return;
        std::printf("progress %ju\n", static_cast<uintmax_t>(bytes));
        std::fflush(stdout);
    }

    bool overwrite(int fd, off_t size, const std::string &shown)
    {
        const std::vector<std::pair<off_t, off_t>> extents = extentsOf(fd, size);
        off_t largest = 1;
        for (const auto &[from, to] : extents)
            largest = std::max(largest, to - from);
        // A small file needs no more buffer than its own data.
        const size_t needed = static_cast<size_t>(std::min<off_t>(largest, blockSize));
        if (block_.size() < needed)
            block_.resize(needed);
        const int count = options_.passes + (options_.zeroPass ? 1 : 0);
        uint64_t done = 0;
        for (int pass = 0; pass < count; ++pass) {
            const int pattern = pass < options_.passes ? passPattern(pass, options_.passes) : 0;
            if (options_.verbose) {
                char what[16];
                if (pattern < 0)
                    std::snprintf(what, sizeof what, "random");
                else
                    std::snprintf(what, sizeof what, "0x%02X", pattern);
                say("%s: pass %d/%d (%s)", shown.c_str(), pass + 1, count, what);
            }
            if (pattern >= 0)
                std::memset(block_.data(), pattern, needed);
            std::deque<std::pair<off_t, off_t>> inFlight; // blocks written, not yet known to be on the disk
            for (const auto &[from, to] : extents) {
                for (off_t at = from; at < to;) {
                    if (stopped(shown))
                        return false;
                    const size_t chunk = static_cast<size_t>(std::min<off_t>(to - at, off_t(needed)));
                    if (pattern < 0)
                        random_.fill(block_.data(), chunk);
                    const ssize_t written = pwrite(fd, block_.data(), chunk, at);
                    if (written < 0) {
                        if (errno == EINTR)
                            continue;
                        return fail(shown, errno);
                    }
                    // A few blocks at most wait in memory: progress comes at the pace the disk
                    // takes the data (a slow stick included), and the pass's closing sync is short.
                    sync_file_range(fd, at, written, SYNC_FILE_RANGE_WRITE);
                    inFlight.emplace_back(at, written);
                    if (inFlight.size() > blocksInFlight) {
                        sync_file_range(fd, inFlight.front().first, inFlight.front().second,
                                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE
                                            | SYNC_FILE_RANGE_WAIT_AFTER);
                        inFlight.pop_front();
                    }
                    at += written;
                    done += static_cast<uint64_t>(written);
                    reportProgress(done);
                }
            }
            if (fdatasync(fd) != 0 && errno != EINTR)
                return fail(shown, errno);
            if (stopped(shown))
                return false;
        }
        return true;
    }

    // A random name first, so that the folder keeps no trace of the old one.
    bool renameAndUnlink(int parent, const std::string &name, const std::string &shown, const struct stat &st)
    {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::string hidden;
        for (int attempt = 0;; ++attempt) {
            hidden.assign(std::max<size_t>(name.size(), 12), 'x');
            for (char &c : hidden)
                c = letters[random_.next() % (sizeof letters - 1)];
            if (renameat2(parent, name.c_str(), parent, hidden.c_str(), RENAME_NOREPLACE) == 0)
                break;
            if (errno == EEXIST && attempt < 8)
                continue;
            if (errno == EINVAL || errno == ENOSYS) { // the file system has no "no replace": keep the name
                hidden = name;
                break;
            }
            return fail(shown, errno);
        }
        // The name might have been swapped since the file was opened: remove only our file.
        struct stat now {};
        if (fstatat(parent, hidden.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(shown, errno);
        if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
            if (hidden != name)
                renameat2(parent, hidden.c_str(), parent, name.c_str(), RENAME_NOREPLACE);
            say("%s: changed while being erased, left alone", shown.c_str());
            return false;
        }
        if (unlinkat(parent, hidden.c_str(), 0) != 0)
            return fail(shown, errno);
        syncFolder(parent);
        return true;
    }

    static void syncFolder(int folder)
    {
        Fd readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (readable.get() >= 0)
            fsync(readable.get());
    }

    bool notEntered(const std::string &shown, int error)
    {
        if (error != EXDEV)
            return fail(shown, error);
        say("%s: another file system is mounted here, not entered", shown.c_str());
        return false;
    }

    // Depth first with a few folders open: the way back up is checked against the identity of
    // each folder, so a folder moved meanwhile ends the walk instead of misleading it. Any
    // depth works with a fixed number of descriptors. A folder goes once all it held went.
    bool eraseFolder(int top, const std::string &topName, const std::string &topShown)
    {
        const platform::LinuxCatalog catalog(platform::Mounts::Stay);
        auto folder = catalog.adopt(platform::openBelow(top, topName, O_RDONLY | O_DIRECTORY));
        if (!folder)
            return notEntered(topShown, errno);
        platform::FolderWalk walk(std::move(folder), topShown);
        walk.visitFoldersAfter();
        std::vector<bool> complete{true}; // of each folder on the way down, the top first
        while (walk.next()) {
            if (stopped(walk.folderPath()))
                return false;
            const platform::Catalog::Entry &entry = walk.entry();
            const size_t depth = walk.depth();
            if (entry.isDirectory() && !walk.leaving()) {
                complete.resize(depth + 1);
                complete[depth] = true;
                continue;
            }
            const std::string shown = walk.path();
            const bool gone = !entry.isDirectory() ? eraseEntry(walk.descriptor(), entry.name, shown)
                              : walk.enterError()
                                  ? notEntered(shown, walk.enterError())
                                  : complete[depth] && removeFolder(walk.descriptor(), entry.name, shown);
            if (!gone)
                complete[depth - 1] = false;
        }
        if (walk.broken()) {
            say("%s: moved while being erased, stopped", walk.error().path.c_str());
            return false;
        }
        if (!complete[0])
            return false;
        if (walk.error())
            return fail(walk.error().path, walk.error().error);
        return removeFolder(top, topName, topShown);
    }

    bool removeFolder(int parent, const std::string &name, const std::string &shown)
    {
        return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || fail(shown, errno);
    }

    const Options &options_;
    std::vector<unsigned char> block_;
    Random random_;
};

int usage()
{
    std::fputs("usage: srm [-sEmzfvr] [--progress] [--in=FDEV:FINO:FMNT:DEV:INO:MNT] [--] PATH\n", stderr);
    return 2;
}

bool parse(int argc, char **argv, Options &options)
{
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg == "--keep-for-tests") {
            options.keep = true;
        } else if (!optionsEnd && arg == "--progress") {
            options.progress = true;
        } else if (!optionsEnd && arg.rfind("--in=", 0) == 0) {
            options.expected = ItemPlace::fromToolOption(arg);
            if (!options.expected)
                return false;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            for (const char letter : arg.substr(1)) {
                switch (letter) {
                case 's':
                    options.passes = 1;
                    break;
                case 'E':
                    options.passes = 3;
                    break;
                case 'm':
                    options.passes = 7;
                    break;
                case 'z':
                    options.zeroPass = true;
                    break;
                case 'f':
                    options.force = true;
                    break;
                case 'v':
                    options.verbose = true;
                    break;
                case 'r':
                    options.recurse = true;
                    break;
                default:
                    return false;
                }
            }
        } else if (options.path.empty() && !arg.empty()) {
            options.path = arg;
        } else {
            return false;
        }
    }
    return !options.path.empty();
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    if (options.path == "-") {
        options.path.clear();
        for (int c; (c = std::getchar()) != EOF && c != '\0';)
            options.path += static_cast<char>(c);
        if (options.path.empty())
            return usage();
    }

    struct sigaction action {};
    action.sa_handler = onTerminate; // no SA_RESTART: a long write returns early
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    std::string name;
    struct stat seen {};
    // With --in, only through the folder it was chosen in, while it and the item are the ones chosen.
    Fd parent(options.expected ? options.expected->openFolder(options.path, name, seen)
                               : platform::openParentNoFollow(options.path, name));
    if (parent.get() < 0) {
        const int error = errno;
        if (error == ENOENT && options.force && !options.expected)
            return 0;
        if (error == ENOENT && options.expected)
            say("%s: gone before its turn", options.path.c_str());
        else if (error == ESTALE)
            say("%s: changed since it was chosen (moved, replaced or mounted over), left alone", options.path.c_str());
        else if (error == EXDEV && options.expected)
            say("%s: another file system is mounted there now, left alone", options.path.c_str());
        else if (error == EINVAL)
            say("%s: give an absolute path without \".\" or \"..\" parts", options.path.c_str());
        else
            say("%s: %s%s", options.path.c_str(), std::strerror(error),
                error == ELOOP || error == ENOTDIR ? " (a link among its folders is not followed)" : "");
        return 1;
    }
    Eraser eraser(options);
    return eraser.eraseEntry(parent.get(), name, options.path, options.expected ? &*options.expected : nullptr) ? 0 : 1;
}
