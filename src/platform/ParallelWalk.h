#pragma once

#include "platform/Catalog.h"
#include "platform/JobStack.h"
#include "platform/MountTable.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Walks everything below some folders with several threads at once, one task per folder:
// the thread that takes a folder opens it from its parent (held open until then), reads it
// in batches and queues the folders it holds as it meets them. The folder queued last is
// taken first, so the walk goes deep before it goes wide and few folders stay open. Links
// are entries, never followed; a folder on a pseudo file system, another mount of its
// parent's file system (a bind mount, where the catalog tells), or a folder reached a second
// time, is not read. What is gathered is the visitor's: the walk only says what it
// read and when a folder is done with everything below it.
//
// Descriptors are bounded: a folder opened while more than a budget of folders are open is
// walked with all below it by the thread that opened it, depth first, keeping a few of its
// folders open; one it gave up is found again from the folder below it through "..", only
// if it is still the folder that was entered. So a chain of any depth with a sub-folder
// left for later at every level is walked within the limit.
class ParallelWalk {
public:
    // One folder of the walk, from when it is queued until it and all below it are done. A
    // visitor derives its own to keep what it gathers there.
    struct Folder {
        virtual ~Folder() = default;
        Folder *father = nullptr;
        std::atomic<size_t> open{1}; // its own reading and each sub-folder not done yet
    };
    // A sub-folder met in a batch that the visitor wants walked.
    struct Found {
        std::unique_ptr<Folder> folder;
        Catalog::Entry entry;
    };

    class Visitor {
    public:
        virtual ~Visitor() = default;
        // Asked before each batch: false ends the walk there (what was read stays). May wait
        // while the walk is paused.
        virtual bool goOn() { return true; }
        // Asked before the folder is opened, as goOn() is before a batch.
        virtual bool opening(Folder &) { return goOn(); }
        // The folder is open and about to be read, for what only an open folder tells.
        virtual void entered(Folder &, const Catalog::Folder &) {}
        // How many entries to ask for next, `listed` having been read from the folder so far.
        virtual size_t batchSize(size_t listed) const = 0;
        // One batch of the folder's entries; the sub-folders to walk go to `found`. Called by
        // one thread at a time for a folder.
        virtual void listed(Folder &folder, std::vector<Catalog::Entry> &batch, std::vector<Found> &found) = 0;
        // The folder could not be opened, or its reading broke off (what was read counts).
        virtual void unread(Folder &folder, int error) = 0;
        // The folder and all below it are done; its father is not, so it may be told.
        virtual void finished(Folder &folder) = 0;
    };

    // `seen` holds the folders already read and the files with several names already counted.
    ParallelWalk(Visitor &visitor, PseudoFileSystems pseudo, IdentitySet &seen);
    ~ParallelWalk();
    ParallelWalk(const ParallelWalk &) = delete;
    ParallelWalk &operator=(const ParallelWalk &) = delete;

    // Queues a folder met in `parent`'s listing.
    void add(std::shared_ptr<Catalog::Folder> parent, Catalog::Entry entry, std::unique_ptr<Folder> folder);
    // Queues a folder the caller opened and found to be a first visit.
    void add(std::unique_ptr<Catalog::Folder> opened, std::unique_ptr<Folder> folder);
    // Walks all that was queued on up to `width` threads, the calling one among them, and
    // returns when every folder is done. A lone folder is read on the calling thread first:
    // other threads start only when it holds folders, since most folders are small.
    void run(unsigned width);
    // At most about this many folders open before a folder's walk goes depth first on its
    // thread; by default an eighth of the process's descriptor limit.
    void setOpenFolders(size_t most) { openFolders_ = most; }

    // Whether a folder of this identity may be read: not on a pseudo file system and not
    // read before. Marks it read.
    bool firstVisit(dev_t device, ino_t inode);
    // The size an entry adds to a total: 0 for a further name of a file already counted.
    uint64_t sizeToCount(const Catalog::Entry &entry);
    // Entries read so far, for progress.
    uint64_t listed() const { return listed_.load(std::memory_order_relaxed); }

private:
    struct Looking;
    struct Task {
        std::shared_ptr<Catalog::Folder> parent; // to open it from
        Catalog::Entry entry;
        std::shared_ptr<Catalog::Folder> opened; // a top folder comes open and checked
        Folder *folder;                          // the walk's until finished
        std::shared_ptr<Looking> looking;        // or a hand with a large batch
    };
    struct Scratch {
        std::vector<Catalog::Entry> batch;
        std::vector<Found> found;
        std::vector<Task> next; // the folder this thread walks next, kept from the queue
    };

    void walk(Task &task, Scratch &scratch);
    void walkOne(Task &task, Scratch &scratch);
    void walkDeep(Folder &top, std::shared_ptr<Catalog::Folder> opened, Scratch &scratch);
    // The sub-folder to read, counted among the open ones; null when it is not to be read
    // (the visitor was told when it could not be opened).
    std::shared_ptr<Catalog::Folder> openChild(Catalog::Folder &parent, const Catalog::Entry &entry, Folder &folder);
    std::shared_ptr<Catalog::Folder> counted(std::unique_ptr<Catalog::Folder> folder);
    // Reads the folder to its end; the sub-folders it holds are queued, or kept in `keep`.
    void list(Folder &folder, const std::shared_ptr<Catalog::Folder> &opened, Scratch &scratch,
              std::vector<Found> *keep = nullptr);
    int read(Catalog::Folder &opened, std::vector<Catalog::Entry> &batch, size_t want);
    static void look(Looking &looking);
    void finish(Folder *folder);

    Visitor &visitor_;
    const PseudoFileSystems pseudo_;
    std::mutex seenMutex_;
    IdentitySet &seen_;
    unsigned width_ = 1;
    bool alone_ = false; // the first folder is read before the walk's threads start
    size_t openFolders_;
    std::atomic<size_t> open_{0}; // folders the walk holds open; before the tasks that hold them
    std::vector<Task> queued_;
    JobStack<Task> jobs_;
    std::atomic<uint64_t> listed_{0};
};

} // namespace platform
