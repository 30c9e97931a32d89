/*
 * Helpers for removal tests on hostile trees. Canary fills a folder and records a SHA-256 per
 * file, so a later digest shows any change. ScopedMount and ScopedOpenFileLimit undo their change
 * at the end of the scope, while inChild and asNobody keep theirs in a forked child. makeWideTree
 * and makeChain build trees by descriptor, one name at a time.
 */
#include "support/HostileTree.h"

#include <QCryptographicHash>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

Canary::Canary(std::string folder) : folder_(std::move(folder))
{
    fs::create_directories(folder_ + "/inner/deeper");
    std::ofstream(folder_ + "/precious.txt") << "keep me";
    std::ofstream(folder_ + "/inner/deeper/data.bin") << std::string(5000, 'c');
    std::ofstream(folder_ + "/inner/notes") << "notes";
    before_ = digest();
}

std::map<std::string, std::string> Canary::digest() const
{
    std::map<std::string, std::string> result;
    std::error_code error;
    // Iteration stops quietly at its first error, which leaves a shorter map than the reference.
    for (auto it = fs::recursive_directory_iterator(folder_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        std::string &entry = result[it->path().string()];
        if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            entry = QCryptographicHash::hash(QByteArray::fromStdString(bytes.str()), QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString();
        } else {
            // Entries that is_regular_file rejects count only by their path.
            entry = "folder";
        }
    }
    return result;
}

std::unique_ptr<ScopedMount> ScopedMount::bind(const std::string &source, const std::string &target)
{
    if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return nullptr;
    return std::unique_ptr<ScopedMount>(new ScopedMount(target));
}

std::unique_ptr<ScopedMount> ScopedMount::tmpfs(const std::string &target, const char *options)
{
    if (mount("pumicor-test", target.c_str(), "tmpfs", 0, options) != 0)
        return nullptr;
    return std::unique_ptr<ScopedMount>(new ScopedMount(target));
}

ScopedMount::~ScopedMount()
{
    // A lazy detach succeeds even while something below the target is still open.
    umount2(target_.c_str(), MNT_DETACH);
}

bool makeWideTree(const std::string &folder, int folders, int filesEach, off_t size)
{
    const int top = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool made = top >= 0;
    for (int d = 0; made && d < folders; ++d) {
        const std::string name = "d" + std::to_string(d);
        const int at =
            mkdirat(top, name.c_str(), 0755) == 0 ? openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        made = at >= 0;
        for (int f = 0; made && f < filesEach; ++f) {
            const int file = openat(at, ("f" + std::to_string(f)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            // ftruncate sets each size without writing data, and size 0 skips it. Two folders of
            // three files give countEntries 8.
            made = file >= 0 && (size == 0 || ftruncate(file, size) == 0);
            if (file >= 0)
                close(file);
        }
        if (at >= 0)
            close(at);
    }
    if (top >= 0)
        close(top);
    return made;
}

size_t countEntries(const std::string &folder)
{
    size_t count = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        ++count;
    return count;
}

bool passClockTick(const std::string &folder, const std::string &after)
{
    const auto changed = [](const std::string &path) {
        struct statx st {};
        if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_CTIME, &st) != 0)
            return std::pair<int64_t, uint32_t>{-1, 0};
        return std::pair<int64_t, uint32_t>{st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec};
    };
    const auto reference = changed(after);
    const std::string probe = folder + "/.clock-probe";
    bool passed = false;
    for (int i = 0; i < 1000 && !passed; ++i) {
        std::ofstream(probe) << i;
        // Pairs compare seconds first, then nanoseconds; 1000 tries with 1 ms sleeps bound the
        // wait near a second.
        passed = changed(probe) > reference;
        if (!passed)
            usleep(1000);
    }
    unlink(probe.c_str());
    return passed;
}

ScopedOpenFileLimit::ScopedOpenFileLimit(rlim_t most)
{
    if (getrlimit(RLIMIT_NOFILE, &before_) != 0)
        return;
    rlimit lowered = before_;
    lowered.rlim_cur = most;
    // A limit above the hard one is refused; ok_ then stays false and the destructor restores
    // nothing. With a hard limit of 4096, most = 64 sets the soft limit to 64.
    ok_ = most <= before_.rlim_max && setrlimit(RLIMIT_NOFILE, &lowered) == 0;
}

ScopedOpenFileLimit::~ScopedOpenFileLimit()
{
    if (ok_)
        setrlimit(RLIMIT_NOFILE, &before_);
}

int inChild(const std::function<int()> &task)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(task());
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal reads as 201; WEXITSTATUS keeps eight bits, so a task returning
    // 256 reads as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 201;
}

int asNobody(const std::function<int()> &task)
{
    return inChild([&] {
        // The gid goes first, because with a uid of 65534 the process may no longer change it;
        // either failure gives 200.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return 200;
        return task();
    });
}

bool setImmutable(const std::string &path, bool on)
{
    // O_NOFOLLOW makes a link fail to open rather than flag its target, and O_NONBLOCK keeps a
    // FIFO from blocking the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

bool makeChain(const std::string &folder, int depth, const std::string &name, const std::string &leaf,
               const std::string &leafContent)
{
    int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth && at >= 0; ++i) {
        const int next =
            mkdirat(at, name.c_str(), 0755) == 0 ? openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        // Each parent closes once its child is open, so only one descriptor is held at a time and
        // no path is longer than one name.
        close(at);
        at = next;
    }
    if (at < 0)
        return false;
    bool made = true;
    if (!leaf.empty()) {
        // O_EXCL fails on an existing leaf; a short write also counts as failure.
        const int file = openat(at, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        made = file >= 0
               && write(file, leafContent.data(), leafContent.size()) == static_cast<ssize_t>(leafContent.size());
        if (file >= 0)
            close(file);
    }
    close(at);
    return made;
}

std::string chainPath(const std::string &folder, int depth, const std::string &name, const std::string &leaf)
{
    std::string path = folder;
    for (int i = 0; i < depth; ++i)
        path += "/" + name;
    // Depth 3, name "d" and leaf "x" give folder/d/d/d/x.
    return leaf.empty() ? path : path + "/" + leaf;
}
