/*
 * Builds the ordered list of selected rows to shred, expanding each selected real folder into its
 * contents so that every entry below a folder comes before the folder itself. build walks the rows
 * and hands each real folder to eumeAllArrWithFileObj. That walk keeps an explicit stack of
 * Frames, each holding one folder's listing from listFolder and a cursor into it. One set of
 * paths, shared across all rows, drops any path already added. listFolder opens folders without
 * following links and refuses any folder on a mount other than the first one it listed.
 */
#include "FileShare/ShredSequence.h"

#include "platform/NoFollowParent.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One listed name with its size from fstatat. enter is set for any directory, and the mount check
// happens only when listFolder is later asked to open it.
struct Entry {
    std::string name;
    int64_t size = 0;
    bool enter = false; // a folder of the same mount, not a link
};

// One open level of the walk. After an entered entry is passed, next - 1 still indexes it, which
// the pop step uses to name the finished folder.
struct Frame {
    std::string path;
    std::vector<Entry> entries;
    size_t next = 0;
};

bool isRealFolder(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of `path` in the order the file system gives; false when it cannot be read.
// `mount` is the mount the walk stays on (0: the folder's own, set here).
bool listFolder(const std::string &path, uint64_t &mount, std::vector<Entry> &entries)
{
    std::string name;
    const int parent = platform::openParentNoFollow(path, name);
    if (parent < 0)
        return false;
    const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(parent);
    if (fd < 0)
        return false;
    // The first call records the mount of the starting folder, and every later call must match it.
    const uint64_t here = platform::mountIdOf(fd);
    if (mount == 0)
        mount = here;
    // On success fdopendir takes over fd and closedir releases it, so fd is closed by hand only on
    // the failure path.
    DIR *dir = here == mount ? fdopendir(fd) : nullptr;
    if (!dir) {
        close(fd);
        return false;
    }
    while (const dirent *d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        Entry entry{d->d_name};
        struct stat st {};
        // If fstatat fails, the entry keeps size 0 and enter false, so it is added as a plain
        // entry.
        if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.size = st.st_size;
            entry.enter = S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return true;
}

FileObj buildFileObj(const std::string &path, const Entry &entry)
{
    FileObj item;
    item.name = QFile::decodeName(QByteArray::fromStdString(entry.name));
    item.url = path;
    item.size = entry.size;
    item.isDir = true; // the engine looks at every path itself
    return item;
}

} // namespace

void ShredSequence::eumeAllArrWithFileObj(const std::string &folder, std::vector<FileObj> &arr,
                                          std::set<std::string> &seen)
{
    uint64_t mount = 0;
    std::vector<Frame> stack(1);
    stack.back().path = folder;
    if (!listFolder(folder, mount, stack.back().entries))
        return;
    // One frame per open level instead of recursion, so any depth fits.
    while (!stack.empty()) {
        Frame &frame = stack.back();
        // A listing is used up: pop its frame, then add the folder it listed, found through the
        // cursor of the frame above.
        if (frame.next == frame.entries.size()) {
            stack.pop_back();
            if (!stack.empty()) {
                const Frame &above = stack.back();
                const Entry &entry = above.entries[above.next - 1];
                const std::string path = above.path + "/" + entry.name;
                if (seen.insert(path).second)
                    arr.push_back(buildFileObj(path, entry));
            }
            continue;
        }
        const Entry &entry = frame.entries[frame.next++];
        const std::string path = frame.path + "/" + entry.name;
        Frame inner{path, {}, 0};
        // A folder that is empty, that cannot be opened or that lies on another mount is added at
        // once, like a file. Example: for a folder a that holds only x, the walk yields a/x, then
        // a.
        if (entry.enter && listFolder(path, mount, inner.entries) && !inner.entries.empty()) {
            stack.push_back(std::move(inner));
            continue;
        }
        if (seen.insert(path).second)
            arr.push_back(buildFileObj(path, entry));
    }
}

std::vector<FileObj> ShredSequence::build(const std::vector<FileObj> &rows)
{
    std::vector<FileObj> sequence;
    std::set<std::string> seen;
    for (const FileObj &row : rows) {
        if (!row.isSelect)
            continue;
        // Bundles ending in .app, and rows whose url is not a real folder (a link or a missing
        // path), are passed whole. The row itself follows its contents unless its path was already
        // added.
        if (row.isDir && !row.name.endsWith(".app") && isRealFolder(row.url))
            eumeAllArrWithFileObj(row.url, sequence, seen);
        if (seen.insert(row.url).second)
            sequence.push_back(row);
    }
    return sequence;
}
