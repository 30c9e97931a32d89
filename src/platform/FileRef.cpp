/*
 * Builds a reference from a path; an empty path or a failed catalog stat leaves it null.
 */
#include "platform/FileRef.h"

#include "platform/Services.h"

namespace platform {

FileRef FileRef::fromPath(const std::string &path)
{
    FileRef ref;
    if (!path.empty() && services().catalog->stat(path, ref.entry))
        ref.path = path;
    return ref;
}

} // namespace platform
