#include "platform/FolderWalk.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {

FolderWalk::FolderWalk(std::unique_ptr<Catalog::Folder> top, std::string topPath, size_t batchSize)
    : batchSize_(batchSize), path_(std::move(topPath))
{
    Level level;
    level.pathLength = path_.size();
    if (top) {
        level.device = top->device();
        level.inode = top->inode();
        level.folder = std::move(top);
        open_ = 1;
    } else {
        level.atEnd = true;
    }
    levels_.push_back(std::move(level));
}

FolderWalk::~FolderWalk() = default;

bool FolderWalk::next()
{
    const Pending pending = std::exchange(pending_, Pending::None);
    const int refused = pending == Pending::Enter ? enter() : pending == Pending::Skip ? ECANCELED : 0;
    leaving_ = after_ && refused;
    enterError_ = refused;
    if (leaving_)
        return true; // the folder not entered, given back at once
    if (broken_)
        return false;
    for (;;) {
        Level &deepest = levels_.back();
        if (deepest.next < deepest.batch.size()) {
            entry_ = std::move(deepest.batch[deepest.next++]);
            pending_ = entry_.isDirectory() ? Pending::Enter : Pending::None;
            return true;
        }
        if (!deepest.atEnd) {
            deepest.batch.clear();
            deepest.next = 0;
            const int read = deepest.folder->read(deepest.batch, batchSize_);
            if (read < 0)
                fail(-read, path_);
            deepest.atEnd = read < static_cast<int>(batchSize_); // a short batch is the last
            continue;
        }
        if (levels_.size() == 1)
            return false;
        if (after_)
            return leaveOne();
        leave();
    }
}

int FolderWalk::enter()
{
    Level &holder = levels_.back();
    auto child = holder.folder ? holder.folder->openChild(entry_) : nullptr;
    const int error = !holder.folder ? ESTALE
                      : !child       ? (errno ? errno : EIO)
                      : child->device() != entry_.device || child->inode() != entry_.inode
                          ? ESTALE // swapped after the listing
                          : 0;
    if (error) {
        fail(error, path());
        return error;
    }
    Level level;
    level.device = entry_.device;
    level.inode = entry_.inode;
    level.folder = std::move(child);
    level.entry = entry_;
    if (path_.empty() || path_.back() != '/')
        path_ += '/';
    path_ += entry_.name;
    level.pathLength = path_.size();
    levels_.push_back(std::move(level));
    if (++open_ > kOpenFolders)
        closeShallowest();
    return 0;
}

void FolderWalk::closeShallowest()
{
    Level &level = levels_[shallowestOpen_++];
    // What it has not handed out yet is kept, so that it needs no descriptor until the walk
    // comes back to it for a sub-folder.
    level.batch.erase(level.batch.begin(), level.batch.begin() + static_cast<ptrdiff_t>(level.next));
    level.next = 0;
    while (!level.atEnd) {
        const int read = level.folder->read(level.batch, batchSize_);
        if (read < 0)
            fail(-read, path_.substr(0, level.pathLength));
        level.atEnd = read < static_cast<int>(batchSize_);
    }
    level.folder.reset();
    --open_;
}

void FolderWalk::leave()
{
    // Folders above that were closed and have nothing left to give are left along with it:
    // a deep chain is walked back up without opening any of them again.
    size_t target = levels_.size() - 2;
    while (target > 0 && !levels_[target].folder && levels_[target].next == levels_[target].batch.size())
        --target;
    Level &up = levels_[target];
    if (!up.folder && up.next < up.batch.size()) {
        // Found again from below through "..", one folder at a time, each only if it is
        // still the folder that was entered.
        std::unique_ptr<Catalog::Folder> at;
        if (levels_.back().folder) {
            at = std::move(levels_.back().folder);
            --open_;
        }
        int error = at ? 0 : ESTALE;
        for (size_t below = levels_.size() - 1; below > target && at; --below) {
            std::unique_ptr<Catalog::Folder> parent = at->openParent();
            const Level &expected = levels_[below - 1];
            if (!parent)
                error = errno;
            else if (parent->device() != expected.device || parent->inode() != expected.inode)
                error = ESTALE;
            at = parent && !error ? std::move(parent) : nullptr;
        }
        if (at) {
            up.folder = std::move(at);
            ++open_;
            shallowestOpen_ = target;
        } else {
            fail(error ? error : ESTALE, path_.substr(0, up.pathLength));
            up.batch.clear(); // what it held cannot be reached safely any more
            up.next = 0;
        }
    }
    while (levels_.size() > target + 1) {
        if (levels_.back().folder)
            --open_;
        levels_.pop_back();
    }
    shallowestOpen_ = std::min(shallowestOpen_, levels_.size());
    path_.resize(levels_.back().pathLength);
}

bool FolderWalk::leaveOne()
{
    Level gone = std::move(levels_.back());
    levels_.pop_back();
    Level &up = levels_.back();
    if (!up.folder) {
        // Found again from below through "..", only if it is still the folder entered.
        std::unique_ptr<Catalog::Folder> parent = gone.folder ? gone.folder->openParent() : nullptr;
        const int error = !parent ? (gone.folder && errno ? errno : ESTALE)
                          : parent->device() != up.device || parent->inode() != up.inode ? ESTALE
                                                                                         : 0;
        if (error) {
            fail(error, path_.substr(0, up.pathLength));
            broken_ = true;
            return false;
        }
        up.folder = std::move(parent);
        ++open_;
        shallowestOpen_ = levels_.size() - 1;
    }
    if (gone.folder)
        --open_;
    gone.folder.reset(); // closed before its visit, which may remove it
    shallowestOpen_ = std::min(shallowestOpen_, levels_.size() - 1);
    entry_ = std::move(gone.entry);
    path_.resize(up.pathLength);
    leaving_ = true;
    return true;
}

void FolderWalk::fail(int error, const std::string &path)
{
    if (!error_)
        error_ = {error ? error : EIO, path};
}

} // namespace platform
