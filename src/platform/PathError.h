#pragma once

#include <string>

namespace platform {

// What stopped work: the errno and the path it was met at. A source that gives no errno (a
// bus, a database engine, a tool that ended with a complaint) leaves `error` 0 and gives its
// own words in `said`; `path` then names what was asked (a bus service, a database, a device).
// Plain POSIX, so the bundle's tools share it.
struct PathError {
    int error = 0; // 0 with `said` empty: nothing failed
    std::string path;
    std::string said;

    explicit operator bool() const { return error != 0 || !said.empty(); }
    bool operator==(const PathError &) const = default;
};

} // namespace platform
