#pragma once

#include "platform/ItemRemover.h" // mountIdOf

#include <string>

namespace platform {

// Opens the folder that holds `relative` below the open folder `folder` by walking one
// component at a time, never through a link: a link anywhere among the parent folders fails
// with ELOOP. Works at any length. `name` gets the last component, which is not
// opened. Returns a new descriptor (O_PATH) or -1 with errno; EXDEV for a path that would not
// stay below the folder (absolute, or with "." or ".." parts), EINVAL for one with no name.
// Plain POSIX, so the bundle's tools can use it without Qt.
int openParentBelow(int folder, const std::string &relative, std::string &name);

// openParentBelow from "/". EINVAL for a relative path, "/", or a path with "." or ".." parts.
int openParentNoFollow(const std::string &path, std::string &name);

// Removes the file, link or empty folder (`folder`) at `path`, reached as openParentNoFollow
// reaches it. Never removes anything inside a folder. 0 when it is gone, else an errno value.
int removeNoFollow(const std::string &path, bool folder);

} // namespace platform
