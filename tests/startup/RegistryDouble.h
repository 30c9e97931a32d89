#pragma once

#include "startup/LoginItemRegistry.h"
#include "support/ManualClock.h"

#include <deque>
#include <memory>

// A scripted store of login items for one test: each read answers the next errno of
// `errors` (the last one again when they run out) with `items`, and every call is counted;
// the waits between reads pass on a manual clock.
class RegistryDouble {
public:
    // Dependencies that reach this double; it must outlive what is given them.
    StartupItemsDeps deps();

    // Items of these paths, in this order.
    void listPaths(const std::vector<std::string> &paths);
    // The seconds waited between reads so far.
    int sleeps() const { return int((clock->now() - start_) / LoginItemRegistry::retryMilliseconds); }

    std::deque<int> errors{0};
    std::vector<LoginItem> items;
    int reads = 0;
    std::vector<std::pair<QUrl, bool>> added;
    std::vector<int64_t> removedIndexes;
    std::vector<LoginItem> removedItems;
    // What removing an item answers.
    platform::PathError removeError;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

private:
    const qint64 start_ = clock->now();
};
