#pragma once

#include <QString>

#include <cstdint>

// One row of the Quit APPs list.
struct TaskManagerInfo {
    QString icon; // the desktop entry's Icon: a theme name or a path
    QString name;
    int32_t pID = 0;
    uint64_t startTime = 0; // with the pid, names the process that was listed
    float memSize = 0;      // resident memory in bytes when the row was listed
    bool bIsSelected = true;
};
