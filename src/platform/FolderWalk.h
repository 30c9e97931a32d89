#pragma once

#include "platform/Catalog.h"
#include "platform/PathError.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Goes through everything below one folder, depth first, without recursion and with a few
// folders open at any depth: when more are open, the shallowest gives up its descriptor
// (what it has not handed out yet is read into memory first); if the walk comes back to it
// with something left to give, it is found again through ".." of the folders below, each
// identity checked. So a chain of 100,000 nested folders is walked on a constant stack within
// a small descriptor limit. Links are entries, never followed.
class FolderWalk {
public:
    static constexpr size_t kOpenFolders = 16;

    // Walks below `top`, which the caller opened at `topPath`.
    FolderWalk(std::unique_ptr<Catalog::Folder> top, std::string topPath, size_t batchSize = 256);
    ~FolderWalk();
    FolderWalk(const FolderWalk &) = delete;
    FolderWalk &operator=(const FolderWalk &) = delete;

    // Gives each folder a second time once what it holds is done, with leaving() true: for a
    // walk that removes or erases what it went through. By then the folder is closed and the
    // one holding it open again (descriptor()); when the way back up to a folder closed
    // meanwhile is not the way down any more, the walk ends there with broken().
    void visitFoldersAfter() { after_ = true; }

    // Moves to the next entry: a folder comes before what it holds, which the walk enters
    // next unless skip() is called. False at the end.
    bool next();
    const Catalog::Entry &entry() const { return entry_; }
    // Leaves out what the folder just given holds.
    void skip()
    {
        if (pending_ == Pending::Enter)
            pending_ = Pending::Skip;
    }
    // Whether entry() is a folder given the second time, and then 0 when it was entered, else
    // why not: the errno of its open (EXDEV for another mount, ESTALE for a folder swapped
    // after the listing), ECANCELED when skipped.
    bool leaving() const { return leaving_; }
    int enterError() const { return enterError_; }
    // The open folder that holds entry(), for a visitor that acts in it; -1 under a double.
    int descriptor() const { return levels_.back().folder ? levels_.back().folder->descriptor() : -1; }
    // The inode of the folder that holds entry().
    ino_t folderInode() const { return levels_.back().inode; }
    bool broken() const { return broken_; }
    // The folder that holds entry(), as a path below the top's.
    const std::string &folderPath() const { return path_; }
    // The path of entry().
    std::string path() const { return joinPath(path_, entry_.name); }
    // 1 for an entry of the top folder, 2 for one below that, and so on.
    size_t depth() const { return levels_.size(); }

    // Nothing while everything handed out was all there was to read; otherwise the first
    // folder that could not be opened or read to its end (ESTALE: it changed while being
    // walked).
    const PathError &error() const { return error_; }

private:
    enum class Pending { None, Enter, Skip };
    struct Level {
        std::unique_ptr<Catalog::Folder> folder; // null while closed
        Catalog::Entry entry;                    // as the level above listed it
        dev_t device = 0;
        ino_t inode = 0;
        std::vector<Catalog::Entry> batch;
        size_t next = 0;
        bool atEnd = false;
        size_t pathLength = 0; // of path_ while this is the deepest level
    };

    int enter();
    void leave();
    bool leaveOne();
    void closeShallowest();
    void fail(int error, const std::string &path);

    const size_t batchSize_;
    std::vector<Level> levels_;
    std::string path_;
    Catalog::Entry entry_;
    Pending pending_ = Pending::None;
    bool after_ = false;
    bool leaving_ = false;
    int enterError_ = 0;
    bool broken_ = false;
    size_t open_ = 0;
    size_t shallowestOpen_ = 0;
    PathError error_;
};

} // namespace platform
