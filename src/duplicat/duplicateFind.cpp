/*
 * Runs a whole duplicate search on the calling thread. Files and bundle folders under a path are
 * listed, bundles are compared, and then files with equal contents are grouped. While a phase
 * object is active it is published under phaseMutex_, so stop, progress and current path reach it
 * from other threads. The file phase splits files into size classes and matches classes in
 * parallel. Thread 0 replays the results in list order, as if each file in turn probed the rest.
 * Results are read after search returns.
 */
#include "duplicat/duplicateFind.h"

#include "duplicat/FindDuplicateApp.h"
#include "duplicat/getFileList.h"
#include "platform/Catalog.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <algorithm>
#include <condition_variable>

// The files of one size, in list order, and the groups their probes found.
struct duplicateFind::SizeClass {
    struct Found {
        uint32_t probe;
        std::vector<uint32_t> members; // list indices, the probe last
    };
    // List indices in ascending order, since they come from sorting (size, index) pairs.
    std::vector<uint32_t> members;
    std::vector<Found> found;
    // Probes come in ascending list order, so takeProbes consumes `found` front to back.
    size_t nextFound = 0;       // the file phase's place in `found`
    bool done = false;          // guarded by the file phase's lock
};

duplicateFind::duplicateFind() = default;
duplicateFind::~duplicateFind() = default;

void duplicateFind::setSearchOption(bool searchHidden, bool searchSystem)
{
    m_bSearchHiddenFile = searchHidden;
    m_bSearchSystemDirectory = searchSystem;
}

// Fails unless the path, with links followed, is a folder.
bool duplicateFind::searchDuplicateFileAtPath(const std::string &path, uint64_t limittedSize)
{
    platform::Catalog::Entry entry;
    if (!platform::services().catalog->stat(path, entry, true) || !entry.isDirectory())
        return false;
    m_path = path;
    m_limittedSize = limittedSize;
    const bool result = search();
    platform::log(QStringLiteral("findDuplicate result:%1").arg(result ? 1 : 0));
    return result;
}

// The average of the two phases. Example: bundles at 100 and files at 40 give 70. With no bundles,
// the bundle half is set to 100 at once.
uint64_t duplicateFind::getProgress()
{
    {
        std::lock_guard lock(phaseMutex_);
        if (m_findDuplicateApp)
            m_iAppProgress = m_findDuplicateApp->progress();
    }
    return (m_iAppProgress + m_iProgress) / 2;
}

void duplicateFind::stopSearch()
{
    // The flag is set before taking the lock. Digesters and loops poll it directly, so they stop
    // even while another thread holds the lock.
    m_Stop = true;
    std::lock_guard lock(phaseMutex_);
    if (m_fileList)
        m_fileList->stopSearch();
    if (m_findDuplicateApp)
        m_findDuplicateApp->stopSearch();
}

// Reports the active phase: listing, then bundles, then the file phase's current probe. With none
// of these, the last path is returned again.
std::string duplicateFind::getCurrentSearchPath()
{
    std::lock_guard lock(phaseMutex_);
    if (m_fileList)
        m_CurrentSearchPath = m_fileList->currentPath();
    else if (m_findDuplicateApp)
        m_CurrentSearchPath = m_findDuplicateApp->currentSearchFile();
    else if (const int64_t probe = currentProbe_.load(); probe >= 0)
        m_CurrentSearchPath = m_allFileArray[static_cast<size_t>(probe)]->filePathName;
    return m_CurrentSearchPath;
}

void duplicateFind::getAllDuplicateFile(std::vector<FileGroup> &out) const
{
    out.insert(out.end(), m_newFileArray.begin(), m_newFileArray.end());
}

void duplicateFind::getAllAppDuplicateDir(std::vector<AppGroup> &out) const
{
    out.insert(out.end(), m_allAppArray.begin(), m_allAppArray.end());
}

// A stop before listing skips it, and the listing counts as successful. Once stopped, search
// returns true with what was found so far. With no files listed it returns false.
bool duplicateFind::search()
{
    auto lister = std::make_shared<getFileList>();
    lister->setM_bSearchHiddenFile(m_bSearchHiddenFile);
    lister->setM_bSearchSystemDirectory(m_bSearchSystemDirectory);
    {
        std::lock_guard lock(phaseMutex_);
        m_fileList = lister;
    }
    const bool listed = m_Stop || lister->getListAtPath(m_path, m_allFileArray, DirectoryArray, m_limittedSize);
    {
        // Released before the bundle phase, so that the progress display shows the bundle
        // being compared rather than the last folder listed.
        std::lock_guard lock(phaseMutex_);
        m_fileList.reset();
    }
    if (!DirectoryArray.empty() && !m_Stop)
        bundlePhase();
    else
        m_iAppProgress = 100;

    if (!listed)
        return false;
    if (m_Stop)
        return true;
    if (m_allFileArray.empty())
        return false;
    m_allFileCount = m_allFileArray.size();
    return filePhase();
}

void duplicateFind::bundlePhase()
{
    // The comparer is published while it runs so stop and progress reach it. It is withdrawn once
    // the phase ends.
    auto comparer = std::make_shared<FindDuplicateApp>();
    {
        std::lock_guard lock(phaseMutex_);
        m_findDuplicateApp = comparer;
    }
    comparer->FindAppInArray(DirectoryArray, m_allAppArray);
    std::lock_guard lock(phaseMutex_);
    m_findDuplicateApp.reset();
    m_iAppProgress = 100;
}

// Repeats the sequential search within one class. The first remaining file probes the rest, and
// its matches leave `remaining`. Example: members [3,7,9,12] with 3 equal to 9 and 12. Probe 3
// gets group [9,12,3], and [7] is left. The group is in `remaining` order, so one forward pass
// with g finds its members. The g+1 bound stops before the probe at the end. A probe whose digest
// fails is left ungrouped.
void duplicateFind::matchSizeClass(SizeClass &sizeClass, algorithm &digester)
{
    std::vector<uint32_t> remaining = sizeClass.members;
    std::vector<FileItemPtr> candidates;
    while (remaining.size() > 1 && !m_Stop) {
        const uint32_t probe = remaining.front();
        remaining.erase(remaining.begin());
        candidates.clear();
        for (uint32_t index : remaining)
            candidates.push_back(m_allFileArray[index]);
        FileGroup group;
        if (!digester.getDuplicateFile(m_allFileArray[probe], candidates, group) || group.empty())
            continue;
        // The group holds the candidates that matched, in order, then the probe.
        SizeClass::Found found{probe, {}};
        size_t g = 0;
        std::erase_if(remaining, [&](uint32_t index) {
            if (g + 1 < group.size() && m_allFileArray[index] == group[g]) {
                found.members.push_back(index);
                ++g;
                return true;
            }
            return false;
        });
        found.members.push_back(probe);
        sizeClass.found.push_back(std::move(found));
    }
}

bool duplicateFind::filePhase()
{
    const size_t count = m_allFileArray.size();

    // Files of one size, in list order; only sizes shared by two files or more are read, and
    // only those get a class.
    constexpr uint32_t kAlone = UINT32_MAX;
    std::vector<SizeClass> classes;
    std::vector<uint32_t> classOf(count, kAlone);
    {
        // Sorting (size, index) pairs keeps each class in list order.
        std::vector<std::pair<uint64_t, uint32_t>> bySize(count);
        for (size_t i = 0; i < count; ++i)
            bySize[i] = {m_allFileArray[i]->fileSize, uint32_t(i)};
        std::sort(bySize.begin(), bySize.end());
        // Example sizes [10,20,10,30,10] sort to (10,0),(10,2),(10,4),(20,1),(30,3). One class
        // {0,2,4} is formed, and files 1 and 3 stay kAlone and are never read.
        for (size_t i = 0, end; i < count; i = end) {
            for (end = i + 1; end < count && bySize[end].first == bySize[i].first;)
                ++end;
            if (end - i < 2)
                continue;
            SizeClass &sizeClass = classes.emplace_back();
            for (size_t k = i; k < end; ++k) {
                sizeClass.members.push_back(bySize[k].second);
                classOf[bySize[k].second] = uint32_t(classes.size() - 1);
            }
        }
    }
    std::vector<uint32_t> work(classes.size());
    for (uint32_t c = 0; c < classes.size(); ++c)
        work[c] = c;
    // In the order the probes will need them: by first member.
    std::sort(work.begin(), work.end(), [&](uint32_t a, uint32_t b) { return classes[a].members[0] < classes[b].members[0]; });
    // The few sizes that take longest are started first so that they do not end the phase
    // on one thread; the rest follow in the order the probes will need them.
    auto bytes = [&](uint32_t c) { return m_allFileArray[classes[c].members[0]]->fileSize * classes[c].members.size(); };
    constexpr uint64_t kHeavy = 256ull << 20;
    // Weight is size × member count. Three 100 MiB files weigh 300 MiB, which is heavy. The
    // partition is stable, so both parts keep first-member order. The heavy part is then sorted by
    // weight, largest first.
    std::stable_partition(work.begin(), work.end(), [&](uint32_t c) { return bytes(c) >= kHeavy; });
    const auto heavyEnd = std::find_if(work.begin(), work.end(), [&](uint32_t c) { return bytes(c) < kHeavy; });
    std::stable_sort(work.begin(), heavyEnd, [&](uint32_t a, uint32_t b) { return bytes(a) > bytes(b); });

    std::mutex mutex;
    std::condition_variable classDone;
    std::atomic<size_t> nextWork{0};
    // Matches the next size still waiting; false when none is left.
    const auto matchNext = [&](algorithm &digester) {
        // The atomic counter hands each class to exactly one thread. `done` is set under the mutex
        // so waiters see it together with the notification.
        const size_t w = nextWork++;
        if (w >= work.size())
            return false;
        matchSizeClass(classes[work[w]], digester);
        std::lock_guard lock(mutex);
        classes[work[w]].done = true;
        classDone.notify_all();
        return true;
    };

    // The probes, one by one in list order, as if each searched the remaining files. Their
    // thread matches sizes too while the size it needs is not done, so that it never waits
    // for work nobody has begun.
    const auto takeProbes = [&](algorithm &digester) {
        // `placed` marks files already probed or grouped, and `left` counts the rest. The cursor
        // only moves forward, to the next unplaced file.
        std::vector<char> placed(count, 0);
        size_t left = count;
        size_t cursor = 0;
        while (!m_Stop) {
            while (placed[cursor])
                ++cursor;
            placed[cursor] = 1;
            --left;
            currentProbe_ = int64_t(cursor);
            // The last file has nothing left to compare with.
            if (left == 0)
                break;
            if (classOf[cursor] != kAlone) {
                SizeClass &sizeClass = classes[classOf[cursor]];
                std::unique_lock lock(mutex);
                // While its class is unfinished, this thread matches other classes itself. When
                // none are left, it waits for a notification, up to 20 ms at a time, so a stop is
                // still noticed.
                while (!sizeClass.done && !m_Stop) {
                    lock.unlock();
                    const bool matched = matchNext(digester);
                    lock.lock();
                    if (!matched && !sizeClass.done)
                        classDone.wait_for(lock, std::chrono::milliseconds(20));
                }
                // Only a stop gets here with the class unfinished.
                if (!sizeClass.done)
                    break;
                lock.unlock();
                // A probe with no group has no entry, so only the next entry's probe is checked.
                if (sizeClass.nextFound < sizeClass.found.size() && sizeClass.found[sizeClass.nextFound].probe == cursor) {
                    FileGroup group;
                    for (uint32_t index : sizeClass.found[sizeClass.nextFound].members) {
                        // Grouped members are marked placed, so they never become probes, as in
                        // the sequential search.
                        if (index != cursor) {
                            placed[index] = 1;
                            --left;
                        }
                        group.push_back(m_allFileArray[index]);
                    }
                    ++sizeClass.nextFound;
                    m_newFileArray.push_back(std::move(group));
                }
            }
            // Example: 1000 files with 250 placed give 25.
            m_iProgress = (m_allFileCount - left) * 100 / m_allFileCount;
            if (left == 0)
                break;
        }
    };

    const unsigned width = workerCount_ ? workerCount_ : platform::Dispatch::processorCount();
    // Clamped between 1 and the class count. One thread still runs takeProbes when there are no
    // classes. Example: 8 processors and 3 classes give 3 threads.
    const unsigned threads = unsigned(std::max<size_t>(1, std::min<size_t>(width, work.size())));
    const auto blocks = algorithm::sharedBlocks(limits_, threads);
    platform::Dispatch::parallelFor(
        threads,
        [&](size_t index) {
            // One digester per thread, because an algorithm serves one thread at a time.
            algorithm digester(&m_Stop, limits_, blocks);
            // Index 0 replays the probes; the other indices only match classes.
            if (index == 0) {
                takeProbes(digester);
                return;
            }
            while (!m_Stop && matchNext(digester)) {
            }
        },
        &m_Stop);
    // Also true after a stop, with the groups placed so far.
    return true;
}
