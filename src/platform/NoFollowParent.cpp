/*
 * Walks a relative path one component at a time from an open folder, opening each parent with
 * O_NOFOLLOW so that no link is crossed. It hands back the folder holding the last component,
 * together with that component's name. openParentNoFollow starts the same walk at "/", and
 * removeNoFollow unlinks the name it yields.
 */
#include "platform/NoFollowParent.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int openParentBelow(int folder, const std::string &relative, std::string &name)
{
    if (!relative.empty() && relative[0] == '/') {
        errno = EXDEV;
        return -1;
    }
    // Duplicating the caller's descriptor lets every step close the one before it, the first
    // included; if the duplicate fails, the loop is skipped and -1 is returned with fcntl's errno.
    int at = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    std::string part;
    size_t start = 0;
    while (at >= 0) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        part = relative.substr(start, end - start);
        // This check comes before the last-component test, so a final "." or ".." is refused too.
        if (part == "." || part == "..") {
            close(at);
            errno = EXDEV;
            return -1;
        }
        size_t next = end;
        // Runs of slashes are skipped; trailing slashes make the part before them the last one, so
        // "a/b/" opens a and names b.
        while (next < relative.size() && relative[next] == '/')
            ++next;
        if (next >= relative.size()) // `part` is the last component
            break;
        const int child = openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int error = errno;
        // O_PATH|O_NOFOLLOW opens a link itself and O_DIRECTORY then refuses it with ENOTDIR;
        // it is told as the kernel's one-call resolution tells it.
        struct stat st {};
        if (child < 0 && error == ENOTDIR && fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            error = ELOOP;
        // errno is saved before close and restored after it, since close may overwrite it.
        close(at);
        errno = error;
        at = child;
        start = next;
    }
    if (at < 0)
        return -1;
    // An empty `relative` leaves `part` empty, so there is no name to hand back.
    if (part.empty()) {
        close(at);
        errno = EINVAL;
        return -1;
    }
    name = part;
    return at;
}

int openParentNoFollow(const std::string &path, std::string &name)
{
    const size_t below = path.find_first_not_of('/');
    if (path.empty() || path[0] != '/' || below == std::string::npos) {
        errno = EINVAL;
        return -1;
    }
    const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return -1;
    const int parent = openParentBelow(root, path.substr(below), name);
    // EXDEV from below becomes EINVAL: here a "." or ".." part makes a malformed path, not an
    // escape.
    const int error = errno == EXDEV ? EINVAL : errno;
    close(root);
    errno = error;
    return parent;
}

int removeNoFollow(const std::string &path, bool folder)
{
    std::string name;
    const int parent = openParentNoFollow(path, name);
    if (parent < 0)
        return errno == ENOENT ? 0 : errno;
    // ENOENT from unlinkat is success too, so removing the same path twice does not fail.
    const int result = unlinkat(parent, name.c_str(), folder ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT ? 0 : errno;
    close(parent);
    return result;
}

} // namespace platform
