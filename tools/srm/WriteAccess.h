#pragma once

#include "shredder/FileProtection.h"

#include <optional>
#include <string>

// Opens a file for writing through a descriptor held on it (O_PATH), making it writable on
// itself where its rights (a read-only mode) or, for root, an immutable or append-only mark
// refuse it; restore() puts back what it found, on every way out of an erase that keeps the
// file.
class WriteAccess {
public:
    explicit WriteAccess(int place);

    // A descriptor open for writing, or -1 with errno.
    int open();
    // Puts back the protection the file had when it was found; false when that failed.
    bool restore();

private:
    bool clearMarks();
    bool addWrite();

    int place_;
    std::string self_;
    std::optional<FileProtection> found_;
    bool marksCleared_ = false;
    bool modeChanged_ = false;
};
