#include "internet/BrowserFiles.h"

#include "platform/Fd.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace BrowserFiles {

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

namespace {

// The names in the open folder `fd` (which it takes over).
std::vector<std::string> namesIn(DIR *dir)
{
    std::vector<std::string> names;
    while (const dirent *entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

// Iterative, with one folder open at a time, so any depth works.
int64_t folderSize(int rootFd, const struct stat &rootStat)
{
    int64_t total = 0;
    std::set<std::pair<dev_t, ino_t>> counted;
    std::vector<platform::Fd> pending;
    pending.emplace_back(rootFd);
    const dev_t device = rootStat.st_dev;
    while (!pending.empty()) {
        platform::Fd folder = std::move(pending.back());
        pending.pop_back();
        DIR *dir = fdopendir(folder.get());
        if (!dir)
            continue;
        const int dirFd = dirfd(dir);
        folder.release();
        std::vector<platform::Fd> below;
        while (const dirent *entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            struct stat st {};
            if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                // Another file system mounted below is not ours to size.
                if (st.st_dev != device)
                    continue;
                const int child = openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0)
                    below.emplace_back(child);
            } else if (st.st_nlink <= 1 || counted.insert({st.st_dev, st.st_ino}).second) {
                total += st.st_size;
            }
        }
        closedir(dir);
        for (platform::Fd &child : below)
            pending.push_back(std::move(child));
    }
    return total;
}

} // namespace

int64_t fileSizeWithPath(const std::string &path)
{
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return 0;
    struct stat target {};
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        st = target;
    if (!S_ISDIR(st.st_mode))
        return st.st_size;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? 0 : folderSize(fd, st);
}

std::optional<std::vector<std::string>> getAllFileWithPath(const std::string &path)
{
    if (path.empty() || path == " ")
        return std::nullopt;
    DIR *dir = opendir(path.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names = namesIn(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string getDefaultWithPath(const std::string &folder)
{
    const auto names = getAllFileWithPath(folder);
    if (!names)
        return {};
    for (const char *end : {".default-release", ".default"}) {
        const auto found = std::find_if(names->rbegin(), names->rend(),
                                        [end](const std::string &name) { return endsWith(name, end); });
        if (found != names->rend())
            return folder + *found;
    }
    return {};
}

std::vector<std::string> entriesContaining(const std::string &folder, const std::string &part)
{
    std::vector<std::string> paths;
    if (const auto names = getAllFileWithPath(folder)) {
        for (const std::string &name : *names)
            if (name.find(part) != std::string::npos)
                paths.push_back(endsWith(folder, "/") ? folder + name : folder + '/' + name);
    }
    return paths;
}

bool exists(const std::string &path)
{
    struct stat st {};
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

} // namespace BrowserFiles
