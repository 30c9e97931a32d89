#pragma once

#include "shared/RunningApplications.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// One row of the Quit APPs list: one application, whatever the number of its instances.
struct TaskManagerInfo {
    QString icon; // the desktop entry's Icon: a theme name or a path
    QString name;
    int32_t pID = 0;
    uint64_t startTime = 0; // with the pid, names the process that was listed
    float memSize = 0;      // resident memory of all its processes in bytes, as last listed
    bool bIsSelected = true;
    std::string desktopFile; // the application's entry
    // Every process it had when last listed; Close ends them all.
    std::vector<platform::ProcessId> processes;

    // Whether a listing's application is this row's.
    bool isSameApplication(const TaskManagerInfo &other) const
    {
        return pID == other.pID || (!desktopFile.empty() && desktopFile == other.desktopFile);
    }
};
