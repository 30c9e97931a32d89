#pragma once

#include "duplicates/AppRecord.h"
#include "duplicates/Digester.h"
#include "duplicates/DuplicateCleanerDeps.h"
#include "duplicates/FileLister.h"
#include "platform/Fd.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>

class DuplicateAppFinder;

// Finds, inside one folder, groups of files with equal contents (equal size, then equal
// CRC-64 of the first 1024 bytes, then of the whole file) and groups of equal application
// bundles. Runs synchronously on one worker; progress, current path and stop may be used
// from another thread.
//
// Files of different sizes never meet, so each size is worked through on its own, on
// several threads; the groups, their order, the progress figures and what is read are
// those of taking the files one by one in list order.
class DuplicateSearch {
public:
    explicit DuplicateSearch(const DuplicateCleanerDeps &deps = {});
    ~DuplicateSearch();

    void setSearchOption(bool searchHidden, bool searchSystem);
    // Runs the search when the path is a folder; nothing otherwise. Returns its result.
    bool searchDuplicateFileAtPath(const std::string &path, uint64_t limittedSize);
    // 0 to 100: the bundle phase counts for the first half, the file phase for the second.
    uint64_t getProgress();
    void stopSearch();
    // The folder being listed, the bundle being compared, or the last file taken as a probe.
    std::string getCurrentSearchPath();

    // Appends the file groups found, in order.
    void getAllDuplicateFile(std::vector<FileGroup> &out) const;
    void getAllAppDuplicateDir(std::vector<AppGroup> &out) const;

    void setDigestLimits(DigestLimits limits) { limits_ = limits; }
    void setWorkerCount(unsigned count) { workerCount_ = count; }

private:
    struct SizeClass;
    struct SizeClasses;
    class SizeQueue;
    struct ListedFile;

    bool search();
    void bundlePhase();
    bool filePhase();
    // Holds the chosen folder in top_ while it is still the folder the listing saw; logs why not.
    bool holdChosenFolder();
    // How many threads read and match `sizeCount` sizes.
    unsigned threadCount(size_t sizeCount) const;
    // Reads the heads of `files` (list indices, in list order) into heads_ on up to `threads`
    // threads, each counting as a step of `steps` in the progress.
    void readHeads(std::span<const uint32_t> files, unsigned threads, uint64_t steps);
    // Matches the sizes on `threads` threads, the first of which also gathers the groups.
    void matchAndGather(SizeClasses &sizes, SizeQueue &queue, unsigned threads, uint64_t steps);
    void matchSizeClass(SizeClass &sizeClass, Digester &digester);
    // Takes the probes one by one in list order and appends the group each found, as if each
    // searched the files not placed yet; each file placed counts as a step of `steps`.
    void gatherGroups(SizeClasses &sizes, SizeQueue &queue, Digester &digester, uint64_t steps);
    // The result record of a listed file.
    FileItemPtr recordOf(uint32_t index, uint64_t crc, uint64_t headCrc) const;

    const DuplicateCleanerDeps deps_;
    std::string path_;
    FileList allFiles_;
    // The chosen folder, held while the files below it are read.
    platform::Fd top_;
    // The head digests of the listed files, by list index, while the files are matched.
    std::vector<uint64_t> heads_;
    std::vector<AppGroup> allApps_;
    std::vector<FileGroup> newFiles_;
    std::atomic<uint64_t> progress_{0};
    std::atomic<uint64_t> appProgress_{0};
    uint64_t limitedSize_ = 0;
    std::vector<std::string> directories_;
    std::atomic<bool> stop_{false};
    bool searchHiddenFiles_ = true;
    bool searchSystemFolders_ = true;

    // The lister and the bundle comparer exist only during their phases; the lock guards
    // these two references and the current path.
    std::mutex phaseMutex_;
    std::shared_ptr<FileLister> fileList_;
    std::shared_ptr<DuplicateAppFinder> appFinder_;
    std::string currentSearchPath_;
    std::atomic<int64_t> currentProbe_{-1};

    DigestLimits limits_;
    unsigned workerCount_ = 0; // 0: one per processor the process may use, and a few at least
};
