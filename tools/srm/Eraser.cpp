#include "Eraser.h"

#include "Say.h"
#include "StopRequest.h"
#include "TestPause.h"
#include "WriteAccess.h"

#include "platform/Fd.h"
#include "platform/FolderWalk.h"
#include "platform/OpenBelow.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

using platform::Fd;

namespace {

constexpr size_t blockSize = 4 << 20;
constexpr size_t blocksInFlight = 4;

// What pass `index` of `count` writes: -1 for random data, else a byte. The last pass is
// random, so what stays on the disk tells nothing of the patterns before it.
int passPattern(int index, int count)
{
    static const unsigned char fixed[] = {0x00, 0xFF, 0x55, 0xAA, 0x92, 0x49, 0x24, 0x6D, 0xB6, 0xDB};
    if (index == count - 1 || index % 2 == 1)
        return -1;
    return fixed[(index / 2) % sizeof fixed];
}

} // namespace

bool Eraser::eraseEntry(int parent, const std::string &name, const std::string &shown, const ItemPlace *chosen)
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
            sayOn(notes(), "%s: a link: removed the link, its target untouched", shown.c_str());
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

bool Eraser::fail(const std::string &shown, int error)
{
    say("%s: %s", shown.c_str(), std::strerror(error));
    return false;
}

bool Eraser::stopped(const std::string &shown)
{
    if (!stopRequested())
        return false;
    say("%s: stopped", shown.c_str());
    return true;
}

bool Eraser::anotherName(const std::string &shown)
{
    say("%s: another name appeared while shredding", shown.c_str());
    return false;
}

// Every way out of an erase that keeps the file goes through here.
bool Eraser::keepAsFound(WriteAccess &access, const std::string &shown)
{
    if (!access.restore())
        say("%s: its mode and marks could not be put back: %s", shown.c_str(), std::strerror(errno));
    return false;
}

bool Eraser::eraseFile(int parent, const std::string &name, const std::string &shown, const struct stat &seen)
{
    if (seen.st_nlink > 1) {
        say("%s: not shredded: other names exist", shown.c_str());
        return false;
    }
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
    if (st.st_nlink > 1) {
        say("%s: not shredded: other names exist", shown.c_str());
        return false;
    }
    WriteAccess access(place.get());
    const Fd file(access.open());
    if (!file.ok()) {
        const int error = errno;
        keepAsFound(access, shown);
        return fail(shown, error);
    }
    if (!overwrite(file.get(), shown))
        return keepAsFound(access, shown);
    if (options_.keep) {
        keepAsFound(access, shown);
        return true;
    }
    return removeOverwritten(parent, name, shown, file.get()) || keepAsFound(access, shown);
}

bool Eraser::removeOverwritten(int parent, const std::string &name, const std::string &shown, int file)
{
    // Just before the content goes: a name made since the last pass would keep the file.
    struct stat now {};
    if (fstat(file, &now) != 0)
        return fail(shown, errno);
    if (now.st_nlink > 1)
        return anotherName(shown);
    if (ftruncate(file, 0) != 0)
        return fail(shown, errno);
    return renameAndUnlink(parent, name, shown, file);
}

// Runs every pass over the parts of the file that hold data. After each pass the file must
// still have the shape it had before that pass (its size and data map) and, when the next
// step begins, the shape read after the pass's own writes: a file found changed has the same
// pass run again over all of it as it is now. After `changeRounds` changes it is left as it is.
bool Eraser::overwrite(int fd, const std::string &shown)
{
    const int count = options_.passes + (options_.zeroPass ? 1 : 0);
    FileShape before; // what the pass in hand overwrites
    if (!FileShape::read(fd, before))
        return fail(shown, errno);
    int changes = 0;
    for (int pass = 0; pass < count;) {
        const int pattern = pass < options_.passes ? passPattern(pass, options_.passes) : 0;
        if (options_.verbose) {
            char what[16];
            if (pattern < 0)
                std::snprintf(what, sizeof what, "random");
            else
                std::snprintf(what, sizeof what, "0x%02X", pattern);
            sayOn(notes(), "%s: pass %d/%d (%s)", shown.c_str(), pass + 1, count, what);
        }
        if (!writePass(fd, pattern, before.data, shown))
            return false;
        if (fdatasync(fd) != 0 && errno != EINTR)
            return fail(shown, errno);
        if (stopped(shown))
            return false;
        FileShape written;
        if (!FileShape::read(fd, written))
            return fail(shown, errno);
        pauseForTests("pass");
        FileShape now;
        if (!FileShape::read(fd, now))
            return fail(shown, errno);
        if (written.links > 1 || now.links > 1)
            return anotherName(shown);
        if (written.sameData(before) && now.sameAs(written)) {
            ++pass;
        } else if (++changes == changeRounds) {
            say("%s: changed while shredding", shown.c_str());
            return false;
        } else if (options_.verbose) {
            sayOn(notes(), "%s: changed during pass %d: that pass runs again", shown.c_str(), pass + 1);
        }
        before = std::move(now);
    }
    return true;
}

bool Eraser::writePass(int fd, int pattern, const std::vector<FileShape::Extent> &extents, const std::string &shown)
{
    off_t largest = 1;
    for (const auto &[from, to] : extents)
        largest = std::max(largest, to - from);
    // A small file needs no more buffer than its own data.
    const size_t needed = static_cast<size_t>(std::min<off_t>(largest, blockSize));
    if (block_.size() < needed)
        block_.resize(needed);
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
            // A few blocks at most wait in memory: progress comes at the pace the disk takes
            // the data (a slow stick included), and the pass's closing sync is short.
            sync_file_range(fd, at, written, SYNC_FILE_RANGE_WRITE);
            inFlight.emplace_back(at, written);
            if (inFlight.size() > blocksInFlight) {
                sync_file_range(fd, inFlight.front().first, inFlight.front().second,
                                SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
                inFlight.pop_front();
            }
            at += written;
            written_ += static_cast<uint64_t>(written);
            reportProgress();
        }
    }
    return true;
}

void Eraser::reportProgress()
{
    if (!options_.progress)
        return;
    std::printf("progress %ju\n", static_cast<uintmax_t>(written_));
    std::fflush(stdout);
}

// A random name first, so that the folder keeps no trace of the old one.
bool Eraser::renameAndUnlink(int parent, const std::string &name, const std::string &shown, int file)
{
    struct stat st {};
    if (fstat(file, &st) != 0)
        return fail(shown, errno);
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
    // A name made between the last check and the removal outlives ours.
    if (fstat(file, &now) != 0 || now.st_nlink > 0)
        return anotherName(shown);
    syncFolder(parent);
    return true;
}

void Eraser::syncFolder(int folder)
{
    Fd readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.get() >= 0)
        fsync(readable.get());
}

bool Eraser::notEntered(const std::string &shown, int error)
{
    if (error != EXDEV)
        return fail(shown, error);
    say("%s: another file system is mounted here, not entered", shown.c_str());
    return false;
}

// Depth first with a few folders open: the way back up is checked against the identity of
// each folder, so a folder moved meanwhile ends the walk instead of misleading it. Any
// depth works with a fixed number of descriptors. A folder goes once all it held went.
bool Eraser::eraseFolder(int top, const std::string &topName, const std::string &topShown)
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
                          : walk.enterError()  ? notEntered(shown, walk.enterError())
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

bool Eraser::removeFolder(int parent, const std::string &name, const std::string &shown)
{
    return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || fail(shown, errno);
}
