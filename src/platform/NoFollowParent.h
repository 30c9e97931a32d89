#pragma once

#include "platform/ItemRemover.h" // mountIdOf

#include <string>

namespace platform {

// Opens the folder that holds `path` by walking from "/" one component at a time, never
// through a link: a link anywhere among the parent folders fails with ELOOP (or ENOTDIR).
// `name` gets the last component. Returns the descriptor (O_PATH) or -1 with errno; EINVAL
// for a relative path, "/", or a path with "." or ".." parts. Plain POSIX, so the bundle's
// tools can use it without Qt.
int openParentNoFollow(const std::string &path, std::string &name);

// Removes the file, link or empty folder (`folder`) at `path`, reached as openParentNoFollow
// reaches it. Never removes anything inside a folder. 0 when it is gone, else an errno value.
int removeNoFollow(const std::string &path, bool folder);

} // namespace platform
