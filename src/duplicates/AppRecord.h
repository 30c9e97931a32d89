#pragma once

#include "duplicates/FileRecord.h"

// One application bundle (a folder named *.app) with every file below it.
struct AppRecord {
    std::vector<FileRecord> allFilesInDirectory;
    uint64_t directorySize = 0;
    std::string directoryPathName;
    std::string directoryName;
};

using AppItemPtr = std::shared_ptr<AppRecord>;
// Bundles whose files match one to one; the bundle that started the search comes last.
using AppGroup = std::vector<AppItemPtr>;
