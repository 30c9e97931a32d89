#include "platform/ParallelWalk.h"

#include "platform/Dispatch.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <utility>

namespace platform {

namespace {

// A batch this large is looked at by every thread of the walk that is free (one folder of
// 100,000 files would otherwise keep one thread busy while the others wait), in parts of
// this many entries.
constexpr size_t kShareFrom = 1024;
constexpr size_t kPart = 256;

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
    : visitor_(visitor), pseudo_(std::move(pseudo)), seen_(seen)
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
    queued_.push_back(Task{nullptr, {}, std::move(opened), folder.release()});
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
    std::shared_ptr<Catalog::Folder> folder = std::move(task.opened);
    const bool checked = folder != nullptr;
    // A folder on a pseudo file system is not even opened.
    if (!folder && !pseudo_.contains(task.entry.device) && visitor_.goOn()) {
        folder = task.parent->openChild(task.entry);
        if (!folder)
            visitor_.unread(*task.folder, errno); // stays empty
    }
    task.parent.reset();
    if (folder && (checked || firstVisit(folder->device(), folder->inode())))
        list(*task.folder, folder, scratch);
    finish(task.folder);
}

void ParallelWalk::list(Folder &folder, const std::shared_ptr<Catalog::Folder> &opened, Scratch &scratch)
{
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
            // Queued at once, so that idle threads start on them while this one reads on.
            folder.open.fetch_add(scratch.found.size(), std::memory_order_relaxed);
            std::vector<Task> tasks;
            tasks.reserve(scratch.found.size());
            for (Found &found : scratch.found) {
                found.folder->father = &folder;
                tasks.push_back(Task{opened, std::move(found.entry), nullptr, found.folder.release()});
            }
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
        Dispatch::parallelFor(hands + 1, [&](size_t) { look(*looking); }, nullptr, width_);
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
