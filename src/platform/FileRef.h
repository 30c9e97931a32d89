#pragma once

#include "platform/Catalog.h"

#include <string>

namespace platform {

// A file, folder or link as the catalog saw it when the reference was made: where it is and
// what it is, the link at its end not followed. A path that did not resolve gives a null
// reference, which sizes as nothing.
struct FileRef {
    std::string path;
    Catalog::Entry entry;

    bool isNull() const { return path.empty(); }
    static FileRef fromPath(const std::string &path);
};

} // namespace platform
