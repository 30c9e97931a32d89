#pragma once

#include "quitapps/QuitAppsPage.h"
#include "quitapps/SmartAttribute.h"
#include "support/Doubles.h"
#include "support/ManualClock.h"
#include "support/TempTree.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// A Quit APPs page whose applications, /proc figures and disk are the test's, whose polls
// run when the test moves its clock, and whose killer records what it was asked to quit.
class QuitAppsHarness {
public:
    struct Shared {
        std::mutex mutex;
        std::vector<platform::RunningApplication> running;
        std::vector<int> killed;
        std::set<int> refusing;
        int temperature = 42; // what the fake disk reports; below -128 for no disk
        int opens = 0;
    };

    QuitAppsHarness();

    void setRunning(const std::vector<std::pair<int, QString>> &apps);
    // Waits until the page's workers are done.
    void settle();
    // Moves the clock on by `ms` and waits for what came due.
    void pass(int ms);
    std::vector<int> rowPids() const;
    std::vector<bool> ticks() const;

    ServicesScope scope;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempTree proc;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::unique_ptr<QuitAppsPage> page;
};

bool waitUntil(const std::function<bool()> &done, int ms = 5000);
