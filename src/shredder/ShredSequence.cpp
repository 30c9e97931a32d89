#include "shredder/ShredSequence.h"

#include "platform/DisplayPath.h"
#include "platform/NoFollowParent.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Entry {
    std::string name;
    int64_t size = 0;
    bool enter = false; // a folder, not a link
    std::optional<ItemPlace> place;
};

struct Frame {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<Entry> entries;
    size_t next = 0;
};

bool isRealFolder(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens the folder `name` of `parent` without following a link; -1 when it is on another
// mount than `mount` (0: any) or cannot be opened.
int openFolder(int parent, const char *name, uint64_t mount, struct stat &st)
{
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || (mount && platform::mountIdOf(fd) != mount)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The entries of the open folder in the order the file system gives.
void listFolder(int fd, std::vector<Entry> &entries)
{
    DIR *dir = fdopendir(dup(fd));
    if (!dir)
        return;
    while (const dirent *d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        Entry entry{d->d_name};
        entry.place = ItemPlace::recordIn(fd, entry.name);
        struct stat st {};
        if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.size = S_ISREG(st.st_mode) ? st.st_size : 0; // the data there is to shred
            entry.enter = S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    closedir(dir);
}

ShredItem buildFileObj(const std::string &path, const Entry &entry)
{
    ShredItem item;
    item.name = platform::displayPath(entry.name);
    item.url = path;
    item.size = entry.size;
    item.isDir = true; // the engine looks at every path itself
    item.place = entry.place;
    return item;
}

} // namespace

void ShredSequence::enumerateWithFileObjects(const ShredItem &row, std::vector<ShredItem> &arr,
                                             std::set<std::string> &seen)
{
    // Only the folder that was chosen is listed; in its place the row fails by itself.
    if (!row.place)
        return;
    const std::string &folder = row.url;
    std::string name;
    struct stat st {};
    const int parent = row.place->openFolder(folder, name, st);
    if (parent < 0)
        return;
    int current = openFolder(parent, name.c_str(), 0, st);
    close(parent);
    if (current < 0)
        return;
    const uint64_t mount = platform::mountIdOf(current);
    std::vector<Frame> stack(1);
    stack.back() = {folder, st.st_dev, st.st_ino, {}, 0};
    listFolder(current, stack.back().entries);

    // One open folder at a time and a frame per level instead of recursion, so any depth
    // fits; the way back up is checked against each folder's identity.
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.entries.size()) {
            stack.pop_back();
            if (stack.empty())
                break;
            const int up = openat(current, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            close(current);
            current = up;
            if (up < 0 || fstat(up, &st) != 0 || st.st_dev != stack.back().device || st.st_ino != stack.back().inode)
                break; // moved meanwhile: what is listed so far is all the run gets
            const Frame &above = stack.back();
            const Entry &entry = above.entries[above.next - 1];
            const std::string path = above.path + "/" + entry.name;
            if (seen.insert(path).second)
                arr.push_back(buildFileObj(path, entry));
            continue;
        }
        const Entry &entry = frame.entries[frame.next++];
        std::string path = frame.path + "/" + entry.name;
        // A folder of another mount is one item, never entered; so is one past the longest
        // path the system handles, which then fails honestly instead of growing the walk.
        if (entry.enter && path.size() < PATH_MAX) {
            const int inner = openFolder(current, entry.name.c_str(), mount, st);
            if (inner >= 0) {
                Frame next{std::move(path), st.st_dev, st.st_ino, {}, 0};
                listFolder(inner, next.entries);
                if (!next.entries.empty()) {
                    close(current);
                    current = inner;
                    stack.push_back(std::move(next));
                    continue;
                }
                close(inner);
                path = std::move(next.path);
            }
        }
        if (seen.insert(path).second)
            arr.push_back(buildFileObj(path, entry));
    }
    if (current >= 0)
        close(current);
}

std::vector<ShredItem> ShredSequence::build(const std::vector<ShredItem> &rows)
{
    std::vector<ShredItem> sequence;
    std::set<std::string> seen;
    for (const ShredItem &row : rows) {
        if (!row.isSelect)
            continue;
        if (row.isDir && !row.name.endsWith(".app") && isRealFolder(row.url))
            enumerateWithFileObjects(row, sequence, seen);
        if (seen.insert(row.url).second)
            sequence.push_back(row);
    }
    return sequence;
}
