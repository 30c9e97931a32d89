#pragma once

#include "quitapps/QuitAppsDeps.h"
#include "quitapps/SmartAttribute.h"
#include "quitapps/TaskManagerInfo.h"
#include "support/Doubles.h"
#include "support/ManualClock.h"
#include "support/TempTree.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// Quit APPs' sources as the test's: its applications, /proc figures and disk, a clock that
// moves only when the test says, and a killer that records what it was asked to quit.
class QuitAppsHarness {
public:
    struct Shared {
        std::mutex mutex;
        std::vector<RunningApplication> running;
        std::vector<int> killed;
        std::set<int> refusing;
        int temperature = 42; // what the fake disk reports; below -128 for no disk
        int opens = 0;
        // While set, a listing holds what it read until it is cleared.
        bool holdListings = false;
        bool listingHeld = false;
        std::condition_variable released;
    };

    QuitAppsHarness();

    QuitAppsDeps deps() const;
    void setRunning(const std::vector<std::pair<int, QString>> &apps);
    static std::vector<int> pidsOf(const std::vector<TaskManagerInfo> &rows);
    static std::vector<bool> ticksOf(const std::vector<TaskManagerInfo> &rows);

    ServicesScope scope;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempTree proc;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

// Runs the event loop until `done`; false when `ms` passed first.
bool waitUntil(const std::function<bool()> &done, int ms = 5000);
