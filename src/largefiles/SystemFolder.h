#pragma once

#include <string>

// The protected-path test: the bundle's SystemFile list holds the full paths that the Large
// File Cleaner shows without a check box.
class SystemFolder {
public:
    SystemFolder() = delete;

    // Exact, case-sensitive match against the values under "0", "1", ... of the list. The
    // list is read at each test, so an edited bundle takes effect at once.
    static bool isSystemFileWithFilePath(const std::string &path);
};
