#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>

// Pieces for removal tests on trees that try to make a removal escape.

// A tree outside what is removed; a removal must leave every byte of it as it was.
class Canary {
public:
    explicit Canary(std::string folder);
    const std::string &path() const { return folder_; }
    bool unchanged() const { return digest() == before_; }

private:
    std::map<std::string, std::string> digest() const;

    std::string folder_;
    std::map<std::string, std::string> before_;
};

// A mount made for a test and taken away at its end; null where mounting is refused
// (not root, or no right to mount here): the test then skips.
class ScopedMount {
public:
    static std::unique_ptr<ScopedMount> bind(const std::string &source, const std::string &target);
    static std::unique_ptr<ScopedMount> tmpfs(const std::string &target, const char *options = "size=1m");
    ~ScopedMount();

private:
    explicit ScopedMount(std::string target) : target_(std::move(target)) {}
    std::string target_;
};

// Lowers the process's limit on open files (the soft one; the hard one stays) until the end
// of the scope. For work that starts threads, which a forked child of this many-threaded
// process cannot safely do.
class ScopedOpenFileLimit {
public:
    explicit ScopedOpenFileLimit(rlim_t most);
    ~ScopedOpenFileLimit();
    ScopedOpenFileLimit(const ScopedOpenFileLimit &) = delete;
    ScopedOpenFileLimit &operator=(const ScopedOpenFileLimit &) = delete;
    bool ok() const { return ok_; }

private:
    rlimit before_{};
    bool ok_ = false;
};

// `folders` folders in `folder`, each holding `filesEach` files of `size` bytes (no data
// written), made by descriptor so that a hundred thousand take a fraction of a second.
bool makeWideTree(const std::string &folder, int folders, int filesEach, off_t size = 0);
// How many entries are below `folder`, at any depth.
size_t countEntries(const std::string &folder);

// Waits until a file made in `folder` gets a status-change time later than `after`'s: items
// changed within one tick of the file system's clock cannot be told apart by time, so a test
// that replaces an item makes sure the clock moved first. False after a second.
bool passClockTick(const std::string &folder, const std::string &after);

// Runs `task` in a forked child and returns its exit code (201 when it did not exit).
int inChild(const std::function<int()> &task);
// Runs `task` in a forked child that has dropped to uid/gid 65534.
int asNobody(const std::function<int()> &task);
// Sets or clears the immutable flag; false where the file system or the right refuses.
bool setImmutable(const std::string &path, bool on);
// A chain of `depth` nested folders named `name` below `folder`, made without long paths;
// a file `leaf` holding `leafContent` at its bottom when given.
bool makeChain(const std::string &folder, int depth, const std::string &name = "d", const std::string &leaf = {},
               const std::string &leafContent = {});
// The path of the leaf that makeChain made (its bottom folder, without a leaf).
std::string chainPath(const std::string &folder, int depth, const std::string &name, const std::string &leaf = {});
