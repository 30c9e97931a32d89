#include "duplicates/DuplicateSearch.h"

#include "duplicates/DuplicateAppFinder.h"
#include "duplicates/HeadReader.h"
#include "platform/Catalog.h"
#include "platform/Dispatch.h"
#include "platform/DisplayPath.h"
#include "platform/FileReader.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <span>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A read from disk waits far longer than digesting what it read takes: on few processors,
// more threads than processors keep several reads in flight, and merely take turns on the
// processors while the files are in the cache. On two processors, eight threads read a cold
// corpus a tenth faster than four, warm no slower; the read blocks stay one pool whatever
// their number.
constexpr unsigned kReadsInFlight = 8;

// Every open and close takes the process's descriptor table lock. With the heads in the cache,
// beyond four threads opening files at once the others mostly wait for that lock (on eight
// processors, a third more processor time and no more speed); the rest join once a quarter of
// a chunk's heads has had to come from the disk, where more reads in flight pay.
constexpr unsigned kWarmHeadReaders = 4;

// Each digester holds files open; together they keep within half the process's limit on
// open files, the rest being the program's own. Beyond it, opens would fail and copies go
// unfound.
unsigned withinOpenLimit(unsigned threads)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return threads;
    return unsigned(std::clamp<rlim_t>(limit.rlim_cur / 2 / Digester::kMostOpenFiles, 1, threads));
}

} // namespace

// The files of one size, in list order, and the groups their probes found.
struct DuplicateSearch::SizeClass {
    struct Found {
        uint32_t probe;
        std::vector<uint32_t> members; // list indices, the probe last
        uint64_t crc, headCrc;         // the same for all of them
    };
    std::span<const uint32_t> members; // list indices, a run of one array for all sizes
    std::vector<Found> found;
    uint32_t nextFound = 0; // the file phase's place in `found`
    bool done = false;      // guarded by the queue's lock

    // The group `probe` found, if it found one; each is taken once, in turn.
    const Found *takeFoundBy(uint32_t probe)
    {
        if (nextFound < found.size() && found[nextFound].probe == probe)
            return &found[nextFound++];
        return nullptr;
    }
};

// The listed files by size. Only sizes shared by two files or more are read, and only those
// get a class. Tens of thousands of them are held through the phase: their members lie in one
// array, and both arrays are allocated once at their size.
struct DuplicateSearch::SizeClasses {
    static constexpr uint32_t kAlone = UINT32_MAX;

    std::vector<uint32_t> shared; // list indices, by size, in list order within a size
    std::vector<SizeClass> classes;
    std::vector<uint32_t> classOf; // by list index: the file's class, or kAlone

    explicit SizeClasses(const FileList &files);
    // The classes' runs point into `shared`.
    SizeClasses(const SizeClasses &) = delete;
    SizeClasses &operator=(const SizeClasses &) = delete;

    // The files in a class, in list order.
    std::vector<uint32_t> sharedInListOrder() const;
    // The classes in the order they are to be matched.
    std::vector<uint32_t> matchOrder(const FileList &files) const;
};

DuplicateSearch::SizeClasses::SizeClasses(const FileList &files) : classOf(files.size(), kAlone)
{
    const size_t count = files.size();
    std::vector<std::pair<uint64_t, uint32_t>> bySize(count);
    for (size_t i = 0; i < count; ++i)
        bySize[i] = {files[i].size, uint32_t(i)};
    std::sort(bySize.begin(), bySize.end());
    const auto forEachShared = [&](const auto &take) {
        for (size_t i = 0, end; i < count; i = end) {
            for (end = i + 1; end < count && bySize[end].first == bySize[i].first;)
                ++end;
            if (end - i >= 2)
                take(i, end);
        }
    };
    size_t sharedCount = 0, classCount = 0;
    forEachShared([&](size_t i, size_t end) {
        sharedCount += end - i;
        ++classCount;
    });
    shared.reserve(sharedCount); // never grown after, so that the classes' runs stay in place
    classes.reserve(classCount);
    forEachShared([&](size_t i, size_t end) {
        const size_t first = shared.size();
        for (size_t k = i; k < end; ++k) {
            shared.push_back(bySize[k].second);
            classOf[bySize[k].second] = uint32_t(classes.size());
        }
        classes.emplace_back().members = std::span(shared).subspan(first, end - i);
    });
}

std::vector<uint32_t> DuplicateSearch::SizeClasses::sharedInListOrder() const
{
    std::vector<uint32_t> inListOrder;
    inListOrder.reserve(shared.size());
    for (uint32_t i = 0; i < classOf.size(); ++i)
        if (classOf[i] != kAlone)
            inListOrder.push_back(i);
    return inListOrder;
}

std::vector<uint32_t> DuplicateSearch::SizeClasses::matchOrder(const FileList &files) const
{
    std::vector<uint32_t> order(classes.size());
    for (uint32_t c = 0; c < classes.size(); ++c)
        order[c] = c;
    // In the order the probes will need them: by first member.
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return classes[a].members[0] < classes[b].members[0]; });
    // The few sizes that take longest are started first so that they do not end the phase
    // on one thread; the rest follow in the order the probes will need them.
    auto bytes = [&](uint32_t c) { return files[classes[c].members[0]].size * classes[c].members.size(); };
    constexpr uint64_t kHeavy = 256ull << 20;
    std::stable_partition(order.begin(), order.end(), [&](uint32_t c) { return bytes(c) >= kHeavy; });
    const auto heavyEnd = std::find_if(order.begin(), order.end(), [&](uint32_t c) { return bytes(c) < kHeavy; });
    std::stable_sort(order.begin(), heavyEnd, [&](uint32_t a, uint32_t b) { return bytes(a) > bytes(b); });
    return order;
}

// The sizes to match, handed out one at a time to the threads that ask.
class DuplicateSearch::SizeQueue {
public:
    SizeQueue(DuplicateSearch &search, std::vector<SizeClass> &classes, std::vector<uint32_t> order)
        : search_(search), classes_(classes), order_(std::move(order))
    {
    }

    // Matches the next size still waiting; false when none is left.
    bool matchNext(Digester &digester)
    {
        const size_t next = next_++;
        if (next >= order_.size())
            return false;
        SizeClass &sizeClass = classes_[order_[next]];
        search_.matchSizeClass(sizeClass, digester);
        std::lock_guard lock(mutex_);
        sizeClass.done = true;
        matched_.notify_all();
        return true;
    }

    // True once `sizeClass` is matched; false when the search stopped first. Matches other
    // sizes meanwhile, so that the thread never waits for work nobody has begun.
    bool awaitMatched(const SizeClass &sizeClass, Digester &digester)
    {
        std::unique_lock lock(mutex_);
        while (!sizeClass.done && !search_.stop_) {
            lock.unlock();
            const bool matched = matchNext(digester);
            lock.lock();
            if (!matched && !sizeClass.done)
                matched_.wait_for(lock, std::chrono::milliseconds(20));
        }
        return sizeClass.done;
    }

private:
    DuplicateSearch &search_;
    std::vector<SizeClass> &classes_;
    const std::vector<uint32_t> order_;
    std::atomic<size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable matched_;
};

// A listed file as the digester reads it: opened below the held chosen folder, never through a
// link, and only while it is still the file the listing saw.
struct DuplicateSearch::ListedFile final : DigestTarget {
    const FileList *list;
    uint32_t index;
    int top;

    ListedFile(const FileList &files, uint32_t i, int topFd) : list(&files), index(i), top(topFd)
    {
        fileSize = files[i].size;
    }
    int open(platform::FileReader &reader, platform::OpenedFile &opened) const override
    {
        const FileList::File &file = (*list)[index];
        return openListedFile(reader, file, top, list->relativePath(file), opened);
    }
    std::string path() const override { return list->path((*list)[index]); }
};

DuplicateSearch::DuplicateSearch(const DuplicateCleanerDeps &deps) : deps_(deps) {}
DuplicateSearch::~DuplicateSearch() = default;

void DuplicateSearch::setSearchOption(bool searchHidden, bool searchSystem)
{
    searchHiddenFiles_ = searchHidden;
    searchSystemFolders_ = searchSystem;
}

bool DuplicateSearch::searchDuplicateFileAtPath(const std::string &path, uint64_t limittedSize)
{
    platform::Catalog::Entry entry;
    if (!deps_.catalog->stat(path, entry, true) || !entry.isDirectory())
        return false;
    path_ = path;
    limitedSize_ = limittedSize;
    const bool result = search();
    platform::log(QStringLiteral("findDuplicate result:%1").arg(result ? 1 : 0));
    return result;
}

uint64_t DuplicateSearch::getProgress()
{
    {
        std::lock_guard lock(phaseMutex_);
        if (appFinder_)
            appProgress_ = appFinder_->progress();
    }
    return (appProgress_ + progress_) / 2;
}

void DuplicateSearch::stopSearch()
{
    stop_ = true;
    std::lock_guard lock(phaseMutex_);
    if (fileList_)
        fileList_->stopSearch();
    if (appFinder_)
        appFinder_->stopSearch();
}

std::string DuplicateSearch::getCurrentSearchPath()
{
    std::lock_guard lock(phaseMutex_);
    if (fileList_)
        currentSearchPath_ = fileList_->currentPath();
    else if (appFinder_)
        currentSearchPath_ = appFinder_->currentSearchFile();
    else if (const int64_t probe = currentProbe_.load(); probe >= 0)
        currentSearchPath_ = allFiles_.path(allFiles_[static_cast<size_t>(probe)]);
    return currentSearchPath_;
}

void DuplicateSearch::getAllDuplicateFile(std::vector<FileGroup> &out) const
{
    out.insert(out.end(), newFiles_.begin(), newFiles_.end());
}

void DuplicateSearch::getAllAppDuplicateDir(std::vector<AppGroup> &out) const
{
    out.insert(out.end(), allApps_.begin(), allApps_.end());
}

bool DuplicateSearch::search()
{
    auto lister = std::make_shared<FileLister>(deps_);
    lister->setSearchHiddenFiles(searchHiddenFiles_);
    lister->setSearchSystemFolders(searchSystemFolders_);
    {
        std::lock_guard lock(phaseMutex_);
        fileList_ = lister;
    }
    const bool listed = stop_ || lister->getListAtPath(path_, allFiles_, directories_, limitedSize_);
    {
        // Released before the bundle phase, so that the progress display shows the bundle
        // being compared rather than the last folder listed.
        std::lock_guard lock(phaseMutex_);
        fileList_.reset();
    }
    if (!directories_.empty() && !stop_)
        bundlePhase();
    else
        appProgress_ = 100;

    if (!listed)
        return false;
    if (stop_)
        return true;
    if (allFiles_.empty())
        return false;
    return filePhase();
}

void DuplicateSearch::bundlePhase()
{
    auto comparer = std::make_shared<DuplicateAppFinder>(deps_);
    {
        std::lock_guard lock(phaseMutex_);
        appFinder_ = comparer;
    }
    comparer->findAppInList(directories_, allApps_);
    std::lock_guard lock(phaseMutex_);
    appFinder_.reset();
    appProgress_ = 100;
}

FileItemPtr DuplicateSearch::recordOf(uint32_t index, uint64_t crc, uint64_t headCrc) const
{
    const FileList::File &file = allFiles_[index];
    auto item = std::make_shared<FileRecord>();
    item->filePathName = allFiles_.path(file);
    item->fileSize = file.size;
    item->device = file.device;
    item->inode = file.inode;
    item->crc = crc;
    item->headCrc = headCrc;
    item->modificationDate = QDateTime::fromMSecsSinceEpoch(file.modified / 1000000, Qt::UTC);
    item->modified = file.modified;
    item->changed = file.changed;
    return item;
}

void DuplicateSearch::matchSizeClass(SizeClass &sizeClass, Digester &digester)
{
    // The digests live only while the size is worked through.
    std::vector<ListedFile> files;
    files.reserve(sizeClass.members.size());
    for (uint32_t index : sizeClass.members) {
        files.emplace_back(allFiles_, index, top_.get());
        files.back().headCrc = heads_[index];
    }
    std::vector<ListedFile *> remaining;
    for (ListedFile &file : files)
        remaining.push_back(&file);
    std::vector<DigestTarget *> candidates;
    std::vector<size_t> copies;
    while (remaining.size() > 1 && !stop_) {
        ListedFile &probe = *remaining.front();
        remaining.erase(remaining.begin());
        candidates.assign(remaining.begin(), remaining.end());
        copies.clear();
        if (!digester.getDuplicateFile(probe, candidates, copies) || copies.empty())
            continue;
        // The copies in order, then the probe.
        SizeClass::Found found{probe.index, {}, probe.crc, probe.headCrc};
        for (size_t c : copies) {
            found.members.push_back(remaining[c]->index);
            remaining[c] = nullptr;
        }
        std::erase(remaining, nullptr);
        found.members.push_back(probe.index);
        sizeClass.found.push_back(std::move(found));
    }
}

void DuplicateSearch::readHeads(std::span<const uint32_t> files, unsigned threads, uint64_t steps)
{
    heads_.assign(allFiles_.size(), 0);
    // Small enough that a short list still makes a few for every thread, so that heads read
    // cold wait on the disk side by side, and threads that join later find some left.
    const size_t chunkSize = std::clamp<size_t>(files.size() / (4 * threads), 1, 64);
    const size_t chunks = (files.size() + chunkSize - 1) / chunkSize;
    std::atomic<size_t> nextChunk{0};
    std::atomic<uint64_t> headsRead{0};
    std::mutex readersMutex;
    std::condition_variable readersWanted;
    bool fromDisk = false, over = false; // guarded by readersMutex
    const auto tell = [&](bool &what) {
        std::lock_guard lock(readersMutex);
        what = true;
        readersWanted.notify_all();
    };
    platform::Dispatch::parallelFor(
        threads,
        [&](size_t index) {
            if (index >= kWarmHeadReaders) {
                std::unique_lock lock(readersMutex);
                readersWanted.wait(lock, [&] { return fromDisk || over; });
                if (!fromDisk)
                    return;
            }
            HeadReader reader(allFiles_, top_.get(), *deps_.fileReader);
            for (size_t c; !stop_ && (c = nextChunk++) < chunks;) {
                const auto chunk = files.subspan(c * chunkSize, std::min(chunkSize, files.size() - c * chunkSize));
                currentProbe_ = int64_t(chunk.front());
                // A few heads the cache lets go of meanwhile do not make the cache cold.
                if (reader.read(chunk, heads_) * 4 >= chunk.size() && index < kWarmHeadReaders)
                    tell(fromDisk);
                progress_ = (headsRead += chunk.size()) * 100 / steps;
            }
            tell(over);
        },
        &stop_, threads);
}

bool DuplicateSearch::holdChosenFolder()
{
    // The chosen folder as the listing saw it; every file is opened below it.
    top_.reset(::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!top_.ok() || fstat(top_.get(), &st) != 0 || st.st_dev != allFiles_.topDevice()
        || st.st_ino != allFiles_.topInode()) {
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1 (%2)")
                          .arg(platform::errnoText(top_.ok() ? ESTALE : errno), platform::displayPath(path_)));
        return false;
    }
    return true;
}

unsigned DuplicateSearch::threadCount(size_t sizeCount) const
{
    const unsigned width = workerCount_ ? workerCount_ : std::max(platform::Dispatch::processorCount(), kReadsInFlight);
    return withinOpenLimit(unsigned(std::max<size_t>(1, std::min<size_t>(width, sizeCount))));
}

bool DuplicateSearch::filePhase()
{
    if (!holdChosenFolder())
        return false;
    SizeClasses sizes(allFiles_);
    SizeQueue queue(*this, sizes.classes, sizes.matchOrder(allFiles_));
    const unsigned threads = threadCount(sizes.classes.size());
    // Progress counts each head read and each file placed.
    const uint64_t steps = sizes.shared.size() + allFiles_.size();
    // Every head first, in list order: the files of a folder are read one after another there,
    // through one descriptor of the folder. Reading them by size would open each by its whole
    // path, and looking up its folders costs more than reading a small file.
    readHeads(sizes.sharedInListOrder(), threads, steps);
    matchAndGather(sizes, queue, threads, steps);
    heads_ = {};
    return true;
}

void DuplicateSearch::matchAndGather(SizeClasses &sizes, SizeQueue &queue, unsigned threads, uint64_t steps)
{
    const auto blocks = Digester::sharedBlocks(limits_, threads);
    platform::Dispatch::parallelFor(
        threads,
        [&](size_t index) {
            Digester digester(&stop_, limits_, blocks, deps_);
            if (index == 0) {
                gatherGroups(sizes, queue, digester, steps);
                return;
            }
            while (!stop_ && queue.matchNext(digester)) {
            }
        },
        &stop_, threads);
}

void DuplicateSearch::gatherGroups(SizeClasses &sizes, SizeQueue &queue, Digester &digester, uint64_t steps)
{
    const size_t count = allFiles_.size();
    std::vector<char> placed(count, 0);
    size_t left = count;
    size_t cursor = 0;
    while (!stop_) {
        while (placed[cursor])
            ++cursor;
        placed[cursor] = 1;
        --left;
        currentProbe_ = int64_t(cursor);
        if (left == 0)
            break;
        if (sizes.classOf[cursor] != SizeClasses::kAlone) {
            SizeClass &sizeClass = sizes.classes[sizes.classOf[cursor]];
            if (!queue.awaitMatched(sizeClass, digester))
                break;
            if (const SizeClass::Found *found = sizeClass.takeFoundBy(uint32_t(cursor))) {
                FileGroup group;
                group.reserve(found->members.size());
                for (uint32_t index : found->members) {
                    if (index != cursor) {
                        placed[index] = 1;
                        --left;
                    }
                    group.push_back(recordOf(index, found->crc, found->headCrc));
                }
                newFiles_.push_back(std::move(group));
            }
        }
        progress_ = (steps - left) * 100 / steps;
        if (left == 0)
            break;
    }
}
