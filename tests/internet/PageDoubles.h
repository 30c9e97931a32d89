#pragma once

#include "BrowserFixture.h"

#include "internet/InternetCleanupPageModel.h"
#include "support/ManualClock.h"

#include <functional>
#include <memory>
#include <vector>

// What Internet Cleanup's page reaches, as its tests set it: the running applications, those
// ended (each ends at once), whether Safari's folders can be written, and a manual clock.
struct PageDoubles {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<RunningApplication> running;
    std::vector<int> ended;
    bool safariWritable = true;

    InternetCleanupDeps deps(const BrowserFixture &fixture);
};

// Does `act` and waits until the model emits `ended` (its scanEnded or cleaned).
bool doUntil(InternetCleanupPageModel &model, void (InternetCleanupPageModel::*ended)(),
             const std::function<void()> &act);
// The row of the browser of that name, or -1.
int rowOf(const BrowserList &browsers, const QString &name);
// Drops a table of Chrome's history that its Download History is cleaned through, so that
// cleaning that kind fails.
bool breakDownloadHistory(const BrowserFixture &fixture);
