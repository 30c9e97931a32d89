#pragma once

#include "platform/OpenBelow.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform {

// Bulk reads of the file-system catalog: one folder level at a time, entries in batches,
// each with what lstat gives. Paths are kept as the bytes the file system gave.
class Catalog {
public:
    struct Entry {
        std::string name;  // the entry's name inside its folder
        uint64_t size = 0; // logical size (st_size); 0 for folders
        mode_t mode = 0;   // st_mode, link not followed
        dev_t device = 0;
        ino_t inode = 0;
        nlink_t links = 1;    // names of the inode (st_nlink)
        int64_t modified = 0; // last modification, nanoseconds since the epoch
        int64_t changed = 0;  // last status change, nanoseconds since the epoch
        int64_t born = 0;     // birth, nanoseconds since the epoch; 0 where the file system keeps none

        bool isDirectory() const;
        bool isSymlink() const;
        bool isRegular() const;
    };

    // One open folder. Reading is not thread-safe; a folder belongs to one walker.
    class Folder {
    public:
        virtual ~Folder() = default;
        // Appends at most `max` entries ("." and ".." left out). Returns how many were
        // appended: 0 at the end; -errno when reading broke off.
        virtual int read(std::vector<Entry> &batch, size_t max) = 0;
        // The two halves of read(), for a walker that looks at a large batch with several
        // threads: names() appends up to `max` entries that may hold their names alone, and
        // look() fills in the rest of one of them (from any thread); false when it is gone.
        // By default names() is read() and look() finds nothing left to do.
        virtual int names(std::vector<Entry> &batch, size_t max) { return read(batch, max); }
        virtual bool look(Entry &) const { return true; }
        // Appends the names of every entry left: 0 once all was read; -errno when reading broke
        // off, with what was read before kept. No entry is looked at, so one that is gone
        // meanwhile, or cannot be looked at (a folder without search permission), is named too.
        int readNames(std::vector<std::string> &names);
        // Opens a sub-folder read above, never following a link. nullptr when it cannot be
        // opened (errno says why).
        virtual std::unique_ptr<Folder> openChild(const Entry &entry) = 0;
        // Opens the folder that holds this one (".."); the caller checks that it is the one
        // it came from. nullptr when it cannot be opened (errno says why).
        virtual std::unique_ptr<Folder> openParent() = 0;
        // Whether openChild found this folder on another mount of its parent's file system: a
        // bind mount, which shows a folder that is also found where it really is. False where
        // that is not known.
        virtual bool boundAgain() const { return false; }
        virtual dev_t device() const = 0;
        virtual ino_t inode() const = 0;
        // The folder's inode generation, which tells it from a folder made later that got its
        // inode number; nothing where the file system keeps none.
        virtual std::optional<uint32_t> generation() const { return std::nullopt; }
        // The open folder, for a walk whose visitor acts on entries in place (removes or
        // erases them); -1 for a folder that has none, as a double's.
        virtual int descriptor() const { return -1; }
    };

    virtual ~Catalog() = default;

    // Opens a folder by path; a link at the end of the path is followed only when asked.
    // nullptr when the path is not a folder or cannot be opened (errno says why: ENOTDIR
    // for a file).
    virtual std::unique_ptr<Folder> open(const std::string &path, bool followLink = false) = 0;
    // lstat (or stat when following) of one path; false when it does not exist.
    virtual bool stat(const std::string &path, Entry &entry, bool followLink = false) = 0;
    // The target of a link; empty when the path is no link or cannot be read.
    virtual std::string readLink(const std::string &path) = 0;
};

class LinuxCatalog : public Catalog {
public:
    // With Mounts::Stay, a folder's sub-folders are opened only on its own mount; another
    // mount below is an entry that cannot be opened (EXDEV).
    explicit LinuxCatalog(Mounts mounts = Mounts::Cross) : mounts_(mounts) {}

    // Takes over a folder the caller opened itself (O_RDONLY|O_DIRECTORY); nullptr with errno
    // when `fd` is -1 or no folder.
    std::unique_ptr<Folder> adopt(int fd) const;
    std::unique_ptr<Folder> open(const std::string &path, bool followLink = false) override;
    bool stat(const std::string &path, Entry &entry, bool followLink = false) override;
    std::string readLink(const std::string &path) override;

private:
    const Mounts mounts_;
};

// Who a file or folder is, whatever its path: walks keep a set of these to count each once.
using Identity = std::pair<dev_t, ino_t>;
struct IdentityHash {
    size_t operator()(const Identity &id) const
    {
        return std::hash<uint64_t>()(uint64_t(id.first) * 1000003u ^ id.second);
    }
};
using IdentitySet = std::unordered_set<Identity, IdentityHash>;

// The inode generation of an open folder (FS_IOC_GETVERSION); nothing where the file system
// keeps none. Asked only of a folder a walk holds open anyway: opening a FIFO or a device to
// ask could block or act on it.
std::optional<uint32_t> folderGeneration(int fd);

// Joins a folder path and a name without doubling the slash ("/" + "usr" is "/usr").
std::string joinPath(const std::string &folder, const std::string &name);

} // namespace platform
