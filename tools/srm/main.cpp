// srm: overwrites a file and removes it, so that its former content cannot be read back.
//
//   srm [-sEmzfvr] [--] PATH
//
//   -s  one pass          -E  three passes        -m  seven passes     (none: 35 passes)
//   -z  a last pass of zeros        -f  a missing PATH is not an error
//   -v  one line per pass, and what was done instead of overwriting, on standard error
//   -r  PATH may be a folder: everything in it is erased, then the emptied folders removed
//
// PATH is absolute. "-" reads it from standard input instead, up to a NUL byte or the end:
// a name that is not valid text still arrives byte for byte.
//
// A link is removed as a link, its target untouched; other kinds of file (FIFOs, sockets,
// devices) are refused. Nothing is reached through a link, and a folder walk never enters
// another mount. A file with several hard links loses only this name, unwritten: its data
// stays reachable through the others. Exit status: 0 done, 1 a failure, 2 bad usage.
// SIGTERM ends the work between two blocks.
#include "platform/Fd.h"
#include "platform/NoFollowParent.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

constexpr size_t blockSize = 4 << 20;

class Eraser {
public:
    explicit Eraser(const Options &options) : options_(options) {}

    // Erases the entry `name` of the open folder `parent`; `shown` names it in messages.
    // Returns true when it is gone.
    bool eraseEntry(int parent, const std::string &name, const std::string &shown)
    {
        struct stat st {};
        if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && options_.force)
                return true;
            return fail(shown, errno);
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

    bool eraseFile(int parent, const std::string &name, const std::string &shown, const struct stat &seen)
    {
        // O_NONBLOCK: a FIFO swapped in after the look above must not hold the open.
        Fd file(openat(parent, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (file.get() < 0)
            return fail(shown, errno);
        struct stat st {};
        if (fstat(file.get(), &st) != 0)
            return fail(shown, errno);
        if (!S_ISREG(st.st_mode) || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
            say("%s: changed while being erased, left alone", shown.c_str());
            return false;
        }
        const uint64_t folderMount = platform::mountIdOf(parent);
        if (folderMount && platform::mountIdOf(file.get()) != folderMount) {
            say("%s: another file system is mounted on it, left alone", shown.c_str());
            return false;
        }
        if (st.st_nlink > 1) {
            if (options_.verbose)
                say("%s: has %ju links: removed this name only, not overwritten; the data stays reachable "
                    "through the other links",
                    shown.c_str(), static_cast<uintmax_t>(st.st_nlink));
        } else if (!overwrite(file.get(), st.st_size, shown)) {
            return false;
        }
        if (options_.keep)
            return true;
        if (st.st_nlink == 1 && ftruncate(file.get(), 0) != 0)
            return fail(shown, errno);
        return renameAndUnlink(parent, name, shown, st);
    }

    bool overwrite(int fd, off_t size, const std::string &shown)
    {
        // A small file needs no more buffer than its own size.
        const size_t needed = static_cast<size_t>(std::min<off_t>(std::max<off_t>(size, 1), blockSize));
        if (block_.size() < needed)
            block_.resize(needed);
        const int count = options_.passes + (options_.zeroPass ? 1 : 0);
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
            off_t at = 0;
            while (at < size) {
                if (stopped(shown))
                    return false;
                const size_t chunk = static_cast<size_t>(std::min<off_t>(size - at, off_t(needed)));
                if (pattern < 0)
                    random_.fill(block_.data(), chunk);
                const ssize_t written = pwrite(fd, block_.data(), chunk, at);
                if (written < 0) {
                    if (errno == EINTR)
                        continue;
                    return fail(shown, errno);
                }
                // Starts the disk on this block while the next one is made, instead of
                // leaving all of it to the pass's closing sync.
                sync_file_range(fd, at, written, SYNC_FILE_RANGE_WRITE);
                at += written;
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

    struct Level {
        std::string name; // in the folder above
        dev_t device;
        ino_t inode;
        std::vector<std::string> pending;
        bool complete = true; // everything in it was erased
    };

    static bool listNames(int folder, std::vector<std::string> &names)
    {
        DIR *dir = fdopendir(dup(folder));
        if (!dir)
            return false;
        errno = 0;
        while (const dirent *d = readdir(dir)) {
            if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                names.emplace_back(d->d_name);
        }
        const int error = errno;
        closedir(dir);
        errno = error;
        return error == 0;
    }

    // Opens the folder `name` of `parent` without following a link, on the mount `mount`.
    int openFolder(int parent, const std::string &name, uint64_t mount, struct stat &st, const std::string &shown)
    {
        const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            fail(shown, errno);
            return -1;
        }
        if (fstat(fd, &st) != 0 || (mount && platform::mountIdOf(fd) != mount)) {
            close(fd);
            say("%s: another file system is mounted here, not entered", shown.c_str());
            return -1;
        }
        return fd;
    }

    // Depth first with one open folder at a time: the way back up is checked against the
    // identity of each folder, so a folder moved meanwhile ends the walk instead of
    // misleading it. Any depth works with a fixed number of descriptors.
    bool eraseFolder(int top, const std::string &topName, const std::string &topShown)
    {
        const uint64_t mount = platform::mountIdOf(top);
        struct stat st {};
        Fd current(openFolder(top, topName, mount, st, topShown));
        if (current.get() < 0)
            return false;
        std::vector<Level> levels;
        levels.push_back({topName, st.st_dev, st.st_ino, {}, true});
        if (!listNames(current.get(), levels.back().pending))
            return fail(topShown, errno);
        std::string shown = topShown;

        while (!levels.empty()) {
            Level &level = levels.back();
            if (stopped(shown))
                return false;
            if (!level.pending.empty()) {
                const std::string name = std::move(level.pending.back());
                level.pending.pop_back();
                const std::string entryShown = shown + "/" + name;
                struct stat entry {};
                if (fstatat(current.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entry.st_mode)) {
                    const int child = openFolder(current.get(), name, mount, st, entryShown);
                    if (child < 0) {
                        level.complete = false;
                        continue;
                    }
                    current.reset(child);
                    levels.push_back({name, st.st_dev, st.st_ino, {}, true});
                    if (!listNames(current.get(), levels.back().pending)) {
                        fail(entryShown, errno);
                        levels.back().complete = false;
                    }
                    shown = entryShown;
                } else if (!eraseEntry(current.get(), name, entryShown)) {
                    level.complete = false;
                }
                continue;
            }
            // This folder is done: go up, then remove it when it is empty.
            const Level done = std::move(levels.back());
            levels.pop_back();
            if (levels.empty()) {
                current.reset();
                if (!done.complete)
                    return false;
                if (unlinkat(top, topName.c_str(), AT_REMOVEDIR) != 0)
                    return fail(topShown, errno);
                return true;
            }
            const int up = openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (up < 0 || fstat(up, &st) != 0 || st.st_dev != levels.back().device || st.st_ino != levels.back().inode) {
                if (up >= 0)
                    close(up);
                say("%s: moved while being erased, stopped", shown.c_str());
                return false;
            }
            current.reset(up);
            shown.resize(shown.size() - done.name.size() - 1);
            if (!done.complete)
                levels.back().complete = false;
            else if (unlinkat(current.get(), done.name.c_str(), AT_REMOVEDIR) != 0) {
                fail(shown + "/" + done.name, errno);
                levels.back().complete = false;
            }
        }
        return false;
    }

    const Options &options_;
    std::vector<unsigned char> block_;
    Random random_;
};

int usage()
{
    std::fputs("usage: srm [-sEmzfvr] [--] PATH\n", stderr);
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
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            for (const char letter : arg.substr(1)) {
                switch (letter) {
                case 's': options.passes = 1; break;
                case 'E': options.passes = 3; break;
                case 'm': options.passes = 7; break;
                case 'z': options.zeroPass = true; break;
                case 'f': options.force = true; break;
                case 'v': options.verbose = true; break;
                case 'r': options.recurse = true; break;
                default: return false;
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
    Fd parent(platform::openParentNoFollow(options.path, name));
    if (parent.get() < 0) {
        const int error = errno;
        if (error == ENOENT && options.force)
            return 0;
        if (error == EINVAL)
            say("%s: give an absolute path without \".\" or \"..\" parts", options.path.c_str());
        else
            say("%s: %s%s", options.path.c_str(), std::strerror(error),
                error == ELOOP || error == ENOTDIR ? " (a link among its folders is not followed)" : "");
        return 1;
    }
    Eraser eraser(options);
    return eraser.eraseEntry(parent.get(), name, options.path) ? 0 : 1;
}
