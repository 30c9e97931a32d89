#pragma once

#include "internet/BrowserNode.h"
#include "shared/RunningApplications.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

// The running browsers to close before a scan or a cleaning, and the prompt's note.
struct RunningBrowsers {
    QString names; // "Safari,Google Chrome"
    std::vector<RunningApplication> apps;

    bool empty() const { return apps.empty(); }
    QString note() const;

    // Before a scan: an application whose name contains "Safari", or is "Google Chrome",
    // "Opera" or "Firefox" exactly.
    static RunningBrowsers forScan(const std::vector<RunningApplication> &running);
    // Before a cleaning: an application named exactly as a browser of the list that is
    // ticked, wholly or partly.
    static RunningBrowsers forClean(const std::vector<RunningApplication> &running, const BrowserList &browsers);

    // Adds the holders of the locks, once each: found by what they hold, whatever their name.
    void addHolders(const std::vector<RunningApplication> &holders);
    // The locks of the ticked browsers of the list, named as the list names them.
    static std::vector<ProfileLock> locksOf(const BrowserList &browsers);
    // The live process that holds the profile behind the lock: the lock names it
    // (Firefox's "lock" links to "host:+pid", the Chromium family's "SingletonLock" to
    // "host-pid", whose host must be this one), it is alive under `procRoot` with a program
    // (its "exe"), and it has a file of the locked folder open. None for a stale lock.
    static std::optional<RunningApplication> holder(const ProfileLock &lock, const std::string &procRoot,
                                                    const std::string &hostName);

private:
    void add(const RunningApplication &app);
};
