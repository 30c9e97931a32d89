#pragma once

#include "duplicates/DuplicatePageModel.h"
#include "duplicates/DuplicateSearchSession.h"

#include "support/Doubles.h"
#include "support/FakeCatalog.h"
#include "support/ManualClock.h"
#include "support/TempTree.h"

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

// A search the test drives: it runs until released and reports the progress it is told.
class ScriptedSearch : public DuplicateSearchSession {
public:
    std::atomic<uint64_t> progress{0};
    std::atomic<bool> stopped{false};
    TreeNodePtr result;
    std::atomic<int> resultsAsked{0};
    std::string current = "/data/current";

    void beginSearchAtPath(const std::string &, uint64_t) override
    {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return open_; });
    }
    uint64_t getProgress() override { return progress; }
    void stopSearch() override { stopped = true; }
    std::string getCurrentSearchFile() override { return current; }
    bool getDuplicateFiles(TreeNodePtr &root) override
    {
        ++resultsAsked;
        root = result;
        return bool(result);
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
};

// A remover that records what it removed, refuses the paths it is told, and holds while the
// test says so.
struct RecordingRemover {
    std::mutex mutex;
    std::vector<std::string> removed;
    std::set<std::string> refuse;
    std::atomic<bool> hold{false};
    std::atomic<int> entered{0}; // removals begun

    DuplicateCleanerDeps::Remover remover()
    {
        return [this](const platform::RemovalRoot &, const std::string &path,
                      const std::optional<platform::ItemIdentity> &,
                      const platform::RemovalWatch &) -> platform::PathError {
            ++entered;
            while (hold)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard lock(mutex);
            if (refuse.count(path))
                return {EACCES, path};
            removed.push_back(path);
            return {};
        };
    }
};

// The doubles a page model is made with: a clock that moves when the test says, and searches
// the test drives unless the real engine is asked for.
struct ModelDeps {
    ServicesScope services;
    SortedCatalogScope sorted;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<std::shared_ptr<ScriptedSearch>> searches;
    RecordingRemover remover;

    ~ModelDeps()
    {
        for (auto &search : searches)
            search->release();
    }
    DuplicateCleanerDeps deps(bool scripted, bool fakeRemoval)
    {
        DuplicateCleanerDeps deps;
        deps.clock = clock;
        if (scripted)
            deps.newSearch = [this](const DuplicateCleanerDeps &) {
                return searches.emplace_back(std::make_shared<ScriptedSearch>());
            };
        if (fakeRemoval)
            deps.remove = remover.remover();
        return deps;
    }
    // Runs the event loop and moves the clock on until `condition` holds.
    bool waitFor(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(
            [&] {
                clock->advance(50);
                return condition();
            },
            5000);
    }
};

// Fixture files: groups of equal files of distinct sizes, plus a unique one.
inline void fixture(TempTree &tree, const std::vector<std::pair<std::string, int>> &groups)
{
    int size = 100;
    for (auto &[name, copies] : groups) {
        size += 10;
        for (int i = 0; i < copies; ++i)
            tree.file("dir" + std::to_string(i) + "/" + name, std::string(size_t(size), name[0]));
    }
    tree.file("unique.bin", "nothing like it");
}

inline TreeNode *groupOf(const DuplicatePageModel &model, int row)
{
    return model.tree()->childAtIndex(row).get();
}

inline TreeNode *copyOf(const DuplicatePageModel &model, int groupRow, int row)
{
    return groupOf(model, groupRow)->childAtIndex(row).get();
}
