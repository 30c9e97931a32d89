#pragma once

#include <string>

namespace platform {

// What stopped work on a path: the errno and the path it was met at. Plain POSIX, so the
// bundle's tools share it.
struct PathError {
    int error = 0; // 0: nothing failed
    std::string path;

    explicit operator bool() const { return error != 0; }
    bool operator==(const PathError &) const = default;
};

} // namespace platform
