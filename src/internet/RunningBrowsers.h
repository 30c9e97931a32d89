#pragma once

#include "internet/BrowserNode.h"
#include "platform/RunningApplications.h"

#include <QString>

#include <vector>

// The running browsers to close before a scan or a cleaning, and the prompt's note.
struct RunningBrowsers {
    QString names; // "Safari,Google Chrome"
    std::vector<platform::RunningApplication> apps;

    bool empty() const { return apps.empty(); }
    QString note() const;

    // Before a scan: an application whose name contains "Safari", or is "Google Chrome",
    // "Opera" or "Firefox" exactly.
    static RunningBrowsers forScan(const std::vector<platform::RunningApplication> &running);
    // Before a cleaning: an application named exactly as a browser of the list that is
    // ticked, wholly or partly.
    static RunningBrowsers forClean(const std::vector<platform::RunningApplication> &running,
                                    const BrowserList &browsers);

private:
    void add(const platform::RunningApplication &app);
};
