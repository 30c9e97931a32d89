#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Whether a path below a folder may lead onto another mount. A removal or an erase stays on
// the mount it started on (a bind mount counts as another); a reader that only looks may go
// where the folder's own listing went.
enum class Mounts { Stay, Cross };

// How a path below a folder is resolved: in one call where the kernel can (openat2), or always
// part by part, as on kernels without it; tests ask for the second.
enum class Resolve { InOneCall, PartByPart };

// The one way to open a path below an open folder. Opens `relative` below `folder` with
// `flags` (O_CLOEXEC is added), never through a link, never above the folder and, with
// Mounts::Stay, never onto another mount. Works at any length. Returns a new descriptor or -1
// with errno: ELOOP for a link anywhere on the path, the last part included (even with
// O_PATH); EXDEV for an absolute path, "." or ".." parts, or another mount; EINVAL for an empty
// path. A FIFO or a device at the end is opened as `flags` say: a caller that only reads asks
// for O_NONBLOCK. Plain POSIX, so the bundle's tools use it without Qt.
int openBelow(int folder, const std::string &relative, int flags, Mounts mounts = Mounts::Stay,
              Resolve resolve = Resolve::InOneCall);

// Whether openBelow resolves in one call here (openat2): then a refusal to leave the mount
// costs nothing more than an open.
bool resolvesInOneCall();

// Opens the folder that holds the last part of `relative` below `folder` (O_PATH), as
// openBelow opens; `name` gets that last part, which is not opened. EINVAL for a path with no
// name.
int openParentBelow(int folder, const std::string &relative, std::string &name, Mounts mounts);

// openParentBelow from "/", crossing mounts as an absolute path does. EINVAL for a relative
// path, "/", or a path with "." or ".." parts.
int openParentNoFollow(const std::string &path, std::string &name);

// The mount id of an open file (statx, else /proc/self/fdinfo); 0 when unknown. Unlike the
// device number it tells a bind mount from the folder it shows.
uint64_t mountIdOf(int fd);

} // namespace platform
