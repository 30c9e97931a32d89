#include "platform/ParallelWalk.h"

#include "platform/Dispatch.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <iterator>
#include <sys/resource.h>
#include <utility>

namespace platform {

namespace {

// A batch this large is looked at by every thread of the walk that is free (one folder of
// 100,000 files would otherwise keep one thread busy while the others wait), in parts of
// this many entries.
constexpr size_t kShareFrom = 1024;
constexpr size_t kPart = 256;

// Folders a thread keeps open while it walks depth first past the budget.
constexpr size_t kDeepOpen = 4;

size_t defaultOpenFolders()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1024;
    return std::clamp<size_t>(limit.rlim_cur / 8, 4, 1024);
}

} // namespace

// A large batch whose entries have their names alone yet, and the threads looking at it.
struct ParallelWalk::Looking {
    const Catalog::Folder *folder;
    std::vector<Catalog::Entry> *batch;
    size_t count;
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
};

ParallelWalk::ParallelWalk(Visitor &visitor, PseudoFileSystems pseudo, IdentitySet &seen)
    : visitor_(visitor), pseudo_(std::move(pseudo)), seen_(seen), openFolders_(defaultOpenFolders())
{
}

ParallelWalk::~ParallelWalk()
{
    for (Task &task : queued_)
        delete task.folder;
}

void ParallelWalk::add(std::shared_ptr<Catalog::Folder> parent, Catalog::Entry entry, std::unique_ptr<Folder> folder)
{
    queued_.push_back(Task{std::move(parent), std::move(entry), nullptr, folder.release()});
}

void ParallelWalk::add(std::unique_ptr<Catalog::Folder> opened, std::unique_ptr<Folder> folder)
{
    queued_.push_back(Task{nullptr, {}, counted(std::move(opened)), folder.release()});
}

void ParallelWalk::run(unsigned width)
{
    width_ = std::max(1u, width);
    if (queued_.size() == 1) {
        Task task = std::move(queued_.front());
        queued_.clear();
        Scratch scratch;
        alone_ = true;
        walk(task, scratch);
        alone_ = false;
    } else {
        jobs_.push(std::move(queued_));
        queued_.clear();
    }
    if (!jobs_.empty())
        jobs_.work<Scratch>(width, [this](Task &task, Scratch &scratch) { walk(task, scratch); });
}

bool ParallelWalk::firstVisit(dev_t device, ino_t inode)
{
    if (pseudo_.contains(device))
        return false;
    std::lock_guard lock(seenMutex_);
    return seen_.insert({device, inode}).second;
}

uint64_t ParallelWalk::sizeToCount(const Catalog::Entry &entry)
{
    if (entry.links <= 1 || entry.isDirectory())
        return entry.size;
    std::lock_guard lock(seenMutex_);
    return seen_.insert({entry.device, entry.inode}).second ? entry.size : 0;
}

void ParallelWalk::walk(Task &task, Scratch &scratch)
{
    if (task.looking) {
        look(*task.looking);
        return;
    }
    walkOne(task, scratch);
    // Down a chain of folders the thread goes on by itself, without the queue.
    while (!scratch.next.empty()) {
        Task next = std::move(scratch.next.back());
        scratch.next.clear();
        walkOne(next, scratch);
    }
}

void ParallelWalk::walkOne(Task &task, Scratch &scratch)
{
    std::shared_ptr<Catalog::Folder> folder = std::move(task.opened); // a top folder comes checked
    if (!folder)
        folder = openChild(*task.parent, task.entry, *task.folder);
    task.parent.reset();
    if (folder && open_.load(std::memory_order_relaxed) > openFolders_) {
        walkDeep(*task.folder, std::move(folder), scratch);
        return;
    }
    if (folder)
        list(*task.folder, folder, scratch);
    finish(task.folder);
}

std::shared_ptr<Catalog::Folder> ParallelWalk::openChild(Catalog::Folder &parent, const Catalog::Entry &entry,
                                                         Folder &folder)
{
    // A folder on a pseudo file system is not even opened.
    if (pseudo_.contains(entry.device) || !visitor_.opening(folder))
        return nullptr;
    std::shared_ptr<Catalog::Folder> opened = counted(parent.openChild(entry));
    if (!opened) {
        visitor_.unread(folder, errno); // stays empty
        return nullptr;
    }
    // A bind mount is not entered: what it shows counts where it really is.
    if (opened->boundAgain())
        return nullptr;
    return firstVisit(opened->device(), opened->inode()) ? opened : nullptr;
}

std::shared_ptr<Catalog::Folder> ParallelWalk::counted(std::unique_ptr<Catalog::Folder> folder)
{
    if (!folder)
        return nullptr;
    open_.fetch_add(1, std::memory_order_relaxed);
    return std::shared_ptr<Catalog::Folder>(folder.release(), [open = &open_](Catalog::Folder *gone) {
        delete gone;
        open->fetch_sub(1, std::memory_order_relaxed);
    });
}

void ParallelWalk::walkDeep(Folder &top, std::shared_ptr<Catalog::Folder> opened, Scratch &scratch)
{
    struct Level {
        Folder *folder;                          // the walk's until its sub-folders are done
        std::shared_ptr<Catalog::Folder> opened; // null once given up
        Identity identity;
        std::vector<Found> pending; // sub-folders not walked yet, the next one last
    };
    std::vector<Level> levels;
    size_t shallowestOpen = 0; // the open levels are those from here to the deepest

    // Reads a folder; one that holds sub-folders becomes the deepest level.
    const auto enter = [&](Folder &folder, std::shared_ptr<Catalog::Folder> handle) {
        Level level{&folder, std::move(handle), {}, {}};
        level.identity = {level.opened->device(), level.opened->inode()};
        list(folder, level.opened, scratch, &level.pending);
        std::reverse(level.pending.begin(), level.pending.end());
        const bool holds = !level.pending.empty();
        if (holds)
            levels.push_back(std::move(level));
        finish(&folder); // its own reading
        if (holds && levels.size() - shallowestOpen > kDeepOpen)
            levels[shallowestOpen++].opened.reset(); // all it holds is read already
    };
    // The deepest level is done: up to the next that holds sub-folders not walked yet, found
    // again through ".." of the levels below it when it was given up.
    const auto leave = [&] {
        std::shared_ptr<Catalog::Folder> at = std::move(levels.back().opened);
        size_t target = levels.size() - 1;
        while (target > 0 && levels[target - 1].pending.empty())
            --target;
        if (target == 0) {
            levels.clear();
            return;
        }
        Level &up = levels[--target];
        if (!up.opened) {
            int error = at ? 0 : ESTALE;
            for (size_t below = levels.size() - 1; below > target && at; --below) {
                std::shared_ptr<Catalog::Folder> parent = counted(at->openParent());
                if (!parent)
                    error = errno;
                else if (Identity{parent->device(), parent->inode()} != levels[below - 1].identity)
                    error = ESTALE; // moved while given up: what it held is out of reach now
                at = parent && !error ? std::move(parent) : nullptr;
            }
            if (at) {
                up.opened = std::move(at);
            } else {
                visitor_.unread(*up.folder, error ? error : ESTALE);
                std::vector<Found> lost = std::move(up.pending);
                up.pending.clear();
                for (Found &found : lost)
                    finish(found.folder.release());
            }
        }
        levels.erase(levels.begin() + ptrdiff_t(target) + 1, levels.end());
        shallowestOpen = std::min(shallowestOpen, target);
    };

    enter(top, std::move(opened));
    while (!levels.empty()) {
        Level &deepest = levels.back();
        if (deepest.pending.empty()) {
            leave();
            continue;
        }
        Found next = std::move(deepest.pending.back());
        deepest.pending.pop_back();
        Folder *child = next.folder.release();
        std::shared_ptr<Catalog::Folder> handle;
        if (deepest.opened)
            handle = openChild(*deepest.opened, next.entry, *child);
        if (handle)
            enter(*child, std::move(handle));
        else
            finish(child);
    }
}

void ParallelWalk::list(Folder &folder, const std::shared_ptr<Catalog::Folder> &opened, Scratch &scratch,
                        std::vector<Found> *keep)
{
    visitor_.entered(folder, *opened);
    size_t listed = 0;
    while (visitor_.goOn()) {
        scratch.batch.clear();
        const size_t want = visitor_.batchSize(listed);
        const int read = this->read(*opened, scratch.batch, want);
        if (read < 0)
            visitor_.unread(folder, -read); // what was read stays
        if (read <= 0)
            break;
        listed += scratch.batch.size();
        listed_.fetch_add(scratch.batch.size(), std::memory_order_relaxed);
        scratch.found.clear();
        visitor_.listed(folder, scratch.batch, scratch.found);
        if (!scratch.found.empty()) {
            folder.open.fetch_add(scratch.found.size(), std::memory_order_relaxed);
            for (Found &found : scratch.found)
                found.folder->father = &folder;
        }
        if (keep) {
            std::move(scratch.found.begin(), scratch.found.end(), std::back_inserter(*keep));
        } else if (!scratch.found.empty()) {
            // Queued at once, so that idle threads start on them while this one reads on.
            std::vector<Task> tasks;
            tasks.reserve(scratch.found.size());
            for (Found &found : scratch.found)
                tasks.push_back(Task{opened, std::move(found.entry), nullptr, found.folder.release()});
            if (size_t(read) < want && !alone_) {
                // The last batch: its first folder, the one taken next anyway, stays here.
                scratch.next.push_back(std::move(tasks.front()));
                tasks.erase(tasks.begin());
            }
            jobs_.push(std::move(tasks));
        }
        if (size_t(read) < want)
            break; // a short batch is the last
    }
    scratch.batch.clear();
}

int ParallelWalk::read(Catalog::Folder &opened, std::vector<Catalog::Entry> &batch, size_t want)
{
    if (want < kShareFrom || width_ < 2)
        return opened.read(batch, want);
    const int named = opened.names(batch, want);
    if (named <= 0)
        return named;
    auto looking = std::make_shared<Looking>();
    looking->folder = &opened;
    looking->batch = &batch;
    looking->count = batch.size();
    const size_t hands = std::min<size_t>(width_ - 1, (looking->count - 1) / kPart);
    if (alone_) {
        // Before the walk's threads start: hands from the global queue.
        Dispatch::parallelFor(
            hands + 1, [&](size_t) { look(*looking); }, nullptr, width_);
    } else {
        // The walk's threads are busy or wait for jobs: hands through its own queue, taken
        // by whichever thread is free.
        std::vector<Task> helpers;
        for (size_t i = 0; i < hands; ++i)
            helpers.push_back(Task{nullptr, {}, nullptr, nullptr, looking});
        jobs_.push(std::move(helpers));
        look(*looking);
        std::unique_lock lock(looking->mutex);
        looking->finished.wait(lock, [&] { return looking->done.load() == looking->count; });
    }
    // An entry gone between the listing and the look is left out; the batch still counts as
    // full, so that reading goes on.
    std::erase_if(batch, [](const Catalog::Entry &entry) { return entry.mode == 0; });
    return named;
}

void ParallelWalk::look(Looking &looking)
{
    // A hand that comes after all parts were taken touches nothing but the counters: the
    // batch may be gone by then.
    for (;;) {
        const size_t from = looking.next.fetch_add(kPart);
        if (from >= looking.count)
            return;
        const size_t to = std::min(from + kPart, looking.count);
        std::vector<Catalog::Entry> &batch = *looking.batch;
        for (size_t i = from; i < to; ++i)
            if (!looking.folder->look(batch[i]))
                batch[i].mode = 0;
        if (looking.done.fetch_add(to - from) + (to - from) == looking.count) {
            std::lock_guard lock(looking.mutex);
            looking.finished.notify_all();
        }
    }
}

void ParallelWalk::finish(Folder *folder)
{
    while (folder && folder->open.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        Folder *father = folder->father;
        visitor_.finished(*folder);
        delete folder;
        folder = father;
    }
}

} // namespace platform
