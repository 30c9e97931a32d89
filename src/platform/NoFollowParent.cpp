#include "platform/NoFollowParent.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int openParentNoFollow(const std::string &path, std::string &name)
{
    if (path.empty() || path[0] != '/') {
        errno = EINVAL;
        return -1;
    }
    int folder = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::string part;
    size_t at = 0;
    while (folder >= 0) {
        while (at < path.size() && path[at] == '/')
            ++at;
        const size_t end = std::min(path.find('/', at), path.size());
        part = path.substr(at, end - at);
        if (part == "." || part == "..") {
            close(folder);
            errno = EINVAL;
            return -1;
        }
        size_t next = end;
        while (next < path.size() && path[next] == '/')
            ++next;
        if (next >= path.size()) // `part` is the last component
            break;
        const int child = openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        close(folder);
        if (child < 0) {
            // O_PATH|O_NOFOLLOW opens a link itself; O_DIRECTORY then refuses it with ENOTDIR.
            errno = error;
            return -1;
        }
        folder = child;
        at = next;
    }
    if (folder < 0)
        return -1;
    if (part.empty()) {
        close(folder);
        errno = EINVAL;
        return -1;
    }
    name = part;
    return folder;
}

int removeNoFollow(const std::string &path, bool folder)
{
    std::string name;
    const int parent = openParentNoFollow(path, name);
    if (parent < 0)
        return errno == ENOENT ? 0 : errno;
    const int result = unlinkat(parent, name.c_str(), folder ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT ? 0 : errno;
    close(parent);
    return result;
}

} // namespace platform
