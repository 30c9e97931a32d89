#include "duplicates/FileLister.h"

#include "platform/Dispatch.h"
#include "platform/DisplayPath.h"
#include "platform/Log.h"
#include "platform/MountTable.h"
#include "platform/ParallelWalk.h"
#include "platform/Services.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <tuple>

namespace {

// The first batch of a folder is small, since most folders are; later ones grow with it,
// and one of thousands is looked at by several threads.
constexpr size_t kFirstBatch = 64;
constexpr size_t kLargestBatch = 16384;

constexpr auto kShowEvery = std::chrono::milliseconds(20);

bool equalsIgnoringCase(const std::string &a, const char *b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// As platform::joinPath, in place: a walk down a deep chain appends one name at a time.
void appendName(std::string &path, std::string_view name)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
}

void logUnread(int error, const std::string &path)
{
    platform::log(QStringLiteral("get contents Of Directory At Path failed%1 (%2)")
                      .arg(platform::errnoText(error), platform::displayPath(path)));
}

} // namespace

// Where the walk put what one folder holds, in the order the folder gave it, kept until the
// listing puts the list in walk order. The files themselves go to the list as they are read.
struct FileLister::Gathered {
    struct Piece {
        enum Kind : uint32_t { Files, Folder, Bundle };
        Kind kind;
        uint32_t at;    // Files: the first in the list; Folder: in `folders`; Bundle: in `bundleNames`
        uint32_t count; // of Files
    };

    Gathered(uint32_t listIndex, bool inBundle) : index(listIndex), bundled(inBundle) {}
    Gathered(const Gathered &) = delete;
    Gathered &operator=(const Gathered &) = delete;
    ~Gathered()
    {
        // Freed without recursion: a chain of 100,000 folders takes no deeper a stack.
        std::vector<std::unique_ptr<Gathered>> left;
        const auto leave = [&](Gathered &gathered) {
            for (auto &folder : gathered.folders)
                if (folder) // not taken yet
                    left.push_back(std::move(folder));
        };
        leave(*this);
        while (!left.empty()) {
            std::unique_ptr<Gathered> next = std::move(left.back());
            left.pop_back();
            leave(*next);
        }
    }

    const uint32_t index; // in the list's folders
    std::vector<Piece> pieces;
    std::vector<std::unique_ptr<Gathered>> folders;
    std::string bundleNames;   // of files named like a bundle, which are that bundle
    std::atomic<int> error{0}; // of the first failed open or read
    const bool bundled;        // inside a bundle: its files are the bundle's
    bool bundleTaken = false;  // ... and one of them is large enough for the bundle to count
};

// Lists on the walk's threads, into the list as entries are read, and notes where each
// folder put what; only what depends on walk order (which name of a bundle counts, the order
// of everything) is left to takeInWalkOrder().
class FileLister::Gatherer : private platform::ParallelWalk::Visitor {
public:
    Gatherer(FileLister &owner, Listing &listing, uint64_t limit, platform::PseudoFileSystems pseudo,
             platform::IdentitySet &seen)
        : owner_(owner),
          listing_(listing),
          top_(listing.files.top()),
          limit_(limit),
          hiddenTop_(isHiddenPath(top_)),
          walk_(*this, std::move(pseudo), seen)
    {
    }

    void run(std::unique_ptr<platform::Catalog::Folder> opened, Gathered &top)
    {
        walk_.add(std::move(opened), std::make_unique<Walking>(top));
        walk_.run(owner_.threads_);
    }

private:
    struct Walking : platform::ParallelWalk::Folder {
        explicit Walking(Gathered &into) : gathered(&into) {}
        Gathered *gathered;
    };

    bool goOn() override { return !owner_.stopped(); }

    size_t batchSize(size_t listed) const override { return std::clamp(listed, kFirstBatch, kLargestBatch); }

    void listed(platform::ParallelWalk::Folder &folder, std::vector<platform::Catalog::Entry> &batch,
                std::vector<platform::ParallelWalk::Found> &found) override
    {
        Walking &walking = static_cast<Walking &>(folder);
        Gathered &gathered = *walking.gathered;
        const bool top = !folder.father;
        {
            std::lock_guard lock(listMutex_);
            for (platform::Catalog::Entry &entry : batch) {
                if (entry.isRegular()) {
                    take(gathered, entry);
                    continue;
                }
                if (entry.isSymlink() && top) {
                    // A link is not what it points to: listing its target would offer copies
                    // outside the chosen folder, or the only copy.
                    platform::Catalog::Entry target;
                    const std::string path = platform::joinPath(top_, entry.name);
                    if (!owner_.manager_->stat(path, target, true))
                        platform::log(QStringLiteral("directory not exsts:%1").arg(platform::displayPath(path)));
                }
                // Folders themselves are never listed, and with no size of their own they never
                // name a bundle either: only their contents are collected.
                if (!entry.isDirectory() || (!owner_.searchHiddenFiles_ && entry.name[0] == '.')
                    || (!owner_.searchSystemFolders_ && top && top_ == "/" && isSystemFolderName(entry.name)))
                    continue;
                uint32_t index;
                if (!listing_.files.addFolder(gathered.index, entry.name, index)) {
                    owner_.full(listing_);
                    continue;
                }
                const bool bundled = gathered.bundled || !bundlePathOf(entry.name).empty();
                auto child = std::make_unique<Gathered>(index, bundled);
                found.push_back({std::make_unique<Walking>(*child), std::move(entry)});
                gathered.pieces.push_back({Gathered::Piece::Folder, uint32_t(gathered.folders.size()), 0});
                gathered.folders.push_back(std::move(child));
            }
        }
        show(walking);
    }

    void take(Gathered &gathered, const platform::Catalog::Entry &entry)
    {
        if ((!owner_.searchHiddenFiles_ && (entry.name[0] == '.' || hiddenTop_)) || entry.size <= limit_)
            return;
        if (gathered.bundled) {
            gathered.bundleTaken = true;
            return;
        }
        if (!bundlePathOf(entry.name).empty()) {
            gathered.pieces.push_back({Gathered::Piece::Bundle, uint32_t(gathered.bundleNames.size()), 0});
            gathered.bundleNames.append(entry.name.c_str(), entry.name.size() + 1);
            return;
        }
        FileList &files = listing_.files;
        const auto at = uint32_t(files.size());
        const FileList::File file{entry.size, entry.device,  entry.inode, entry.modified, entry.changed,
                                  0,          gathered.index};
        if (!files.addFile(file, entry.name.c_str())) {
            owner_.full(listing_);
            return;
        }
        if (!gathered.pieces.empty() && gathered.pieces.back().kind == Gathered::Piece::Files
            && gathered.pieces.back().at + gathered.pieces.back().count == at)
            ++gathered.pieces.back().count;
        else
            gathered.pieces.push_back({Gathered::Piece::Files, at, 1});
    }

    void unread(platform::ParallelWalk::Folder &folder, int error) override
    {
        int none = 0;
        static_cast<Walking &>(folder).gathered->error.compare_exchange_strong(none, error ? error : EIO);
    }

    void finished(platform::ParallelWalk::Folder &) override {}

    // The folder being listed, for the page, at most every few milliseconds: a copy of a
    // path as long as the tree is deep for every folder would make a deep walk quadratic.
    void show(const Walking &walking)
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        auto shown = shownAt_.load(std::memory_order_relaxed);
        if (now - shown < std::chrono::nanoseconds(kShowEvery).count()
            || !shownAt_.compare_exchange_strong(shown, now, std::memory_order_relaxed))
            return;
        std::string below;
        {
            std::lock_guard lock(listMutex_);
            below = listing_.files.relativeFolderPath(walking.gathered->index);
        }
        owner_.setCurrentPath(below.empty() ? top_ : platform::joinPath(top_, below));
        // Counted from now: however deep the tree, showing takes a small part of the walk.
        shownAt_.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }

    FileLister &owner_;
    Listing &listing_;
    std::mutex listMutex_; // the list, and what each folder notes of it
    const std::string &top_;
    const uint64_t limit_;
    const bool hiddenTop_; // the chosen folder itself lies in a hidden one
    std::atomic<int64_t> shownAt_{0};
    platform::ParallelWalk walk_;
};

FileLister::FileLister(const DuplicateCleanerDeps &deps)
    : threads_(platform::Dispatch::processorCount()), manager_(deps.catalog), mounts_(deps.mounts)
{
}

FileLister::~FileLister() = default;

void FileLister::stopSearch()
{
    stopSearch_ = true;
}

std::string FileLister::currentPath() const
{
    std::lock_guard lock(pathMutex_);
    return currentPath_;
}

void FileLister::setCurrentPath(const std::string &path)
{
    std::lock_guard lock(pathMutex_);
    currentPath_ = path;
}

bool FileLister::isHiddenPath(const std::string &path)
{
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '.' && (i == 0 || path[i - 1] == '/'))
            return true;
    return false;
}

std::string FileLister::bundlePathOf(const std::string &path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // A component "<name>.app": a dot with something before it and "app" after it.
        if (end - start >= 5 && path[end - 4] == '.' && strncasecmp(path.c_str() + end - 3, "app", 3) == 0)
            return path.substr(0, end);
        start = end + 1;
    }
    return {};
}

bool FileLister::isSystemFolderName(const std::string &name)
{
    static const char *const kNames[] = {"Library", "Developer", "System", "Volumes", "bin",  "sbin", "usr",
                                         "etc",     "boot",      "dev",    "proc",    "sys",  "run",  "var",
                                         "media",   "mnt",       "opt",    "srv",     "snap", "tmp",  "lost+found"};
    if (strncasecmp(name.c_str(), "lib", 3) == 0) // lib, lib32, lib64, libx32
        return true;
    for (const char *n : kNames)
        if (equalsIgnoringCase(name, n))
            return true;
    return false;
}

void FileLister::full(Listing &listing)
{
    if (!listing.full) {
        listing.full = true;
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1: the listing is full, the rest is "
                                     "left out")
                          .arg(platform::errnoText(ENOMEM)));
    }
}

void FileList::reset(std::string top)
{
    top_ = std::move(top);
    folders_.assign(1, Folder{0, 0, 0});
    files_.clear();
    names_.assign(1, '\0');
}

bool FileList::addFolder(uint32_t parent, const std::string &name, uint32_t &index)
{
    if (names_.size() + name.size() + 1 > kMostNameBytes || folders_.size() >= UINT32_MAX)
        return false;
    folders_.push_back(Folder{parent, uint32_t(names_.size()), uint32_t(name.size())});
    names_.append(name.c_str(), name.size() + 1);
    index = uint32_t(folders_.size() - 1);
    return true;
}

bool FileList::addFile(File file, const char *name)
{
    const size_t length = std::strlen(name);
    if (names_.size() + length + 1 > kMostNameBytes)
        return false;
    file.name = uint32_t(names_.size());
    files_.push_back(file);
    names_.append(name, length + 1);
    return true;
}

void FileList::keepUnless(const std::vector<char> &drop)
{
    size_t kept = 0;
    for (size_t i = 0; i < files_.size(); ++i)
        if (!drop[i])
            files_[kept++] = files_[i];
    // Not shrunk to fit: a copy would hold the list twice at once, and the room past the end,
    // never written, takes no memory.
    files_.resize(kept);
}

void FileList::reorder(std::vector<uint32_t> order)
{
    // In place, one cycle of the permutation at a time: a second list would double the
    // memory the listing holds at its peak.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == i)
            continue;
        const File held = files_[i];
        size_t to = i;
        for (;;) {
            const size_t from = order[to];
            order[to] = uint32_t(to);
            if (from == i) {
                files_[to] = held;
                break;
            }
            files_[to] = files_[from];
            to = from;
        }
    }
}

void FileList::truncate(size_t files)
{
    files_.resize(files);
}

std::string FileList::relativePath(const File &file) const
{
    return pathBelow(file.folder, name(file));
}

std::string FileList::relativeFolderPath(uint32_t folder) const
{
    return pathBelow(folder, {});
}

std::string FileList::pathBelow(uint32_t folder, std::string_view leaf) const
{
    // Put together from the end, each part once: a parent is known only from its child.
    size_t length = leaf.size();
    for (uint32_t f = folder; f != 0; f = folders_[f].parent)
        length += folders_[f].length + 1;
    if (leaf.empty() && length > 0)
        --length; // no slash after the folder itself
    std::string path(length, '/');
    size_t end = length;
    const auto put = [&](std::string_view part) {
        end -= part.size();
        std::memcpy(path.data() + end, part.data(), part.size());
        --end; // the slash before it
    };
    if (!leaf.empty())
        put(leaf);
    for (uint32_t f = folder; f != 0; f = folders_[f].parent)
        put({folderName(f), folders_[f].length});
    return path;
}

std::string FileList::path(const File &file) const
{
    return platform::joinPath(top_, relativePath(file));
}

bool FileLister::getListAtPath(const std::string &path, FileList &files, std::vector<std::string> &bundles,
                               uint64_t limit)
{
    stopSearch_ = false;
    files.reset(path);
    // The chosen folder may be a link: it is resolved here, once. Nothing below is followed.
    auto top = manager_->open(path, true);
    const int openError = top ? ENOTDIR : errno;
    const platform::PseudoFileSystems pseudo =
        mounts_ ? platform::PseudoFileSystems(*mounts_) : platform::PseudoFileSystems();
    if (!top || pseudo.contains(top->device())) {
        platform::log(QStringLiteral("get contents Of Directory At Path failed%1 (%2)")
                          .arg(platform::errnoText(openError), platform::displayPath(path)));
        return false;
    }
    files.setTopIdentity(top->device(), top->inode());
    setCurrentPath(path);

    // A folder reached a second time (a link or a bind mount) is not walked again.
    platform::IdentitySet visited{{top->device(), top->inode()}};
    auto gathered = std::make_unique<Gathered>(0, !bundlePathOf(path).empty());
    Listing listing{files, bundles, {bundles.begin(), bundles.end()}, {}};
    Gatherer(*this, listing, limit, pseudo, visited).run(std::move(top), *gathered);
    if (stopped()) {
        // A stop ends the listing with nothing taken from it.
        files.truncate(0);
        return true;
    }
    if (!takeInWalkOrder(std::move(gathered), listing))
        return false;

    // A file reached twice (a hard link, a bind mount) is one file, never its own copy: the
    // first place it was found in keeps it.
    std::vector<uint32_t> order(files.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::tie(files[a].device, files[a].inode, a) < std::tie(files[b].device, files[b].inode, b);
    });
    std::vector<char> again(files.size(), 0);
    for (size_t i = 1; i < order.size(); ++i)
        if (files[order[i]].device == files[order[i - 1]].device && files[order[i]].inode == files[order[i - 1]].inode)
            again[order[i]] = 1;
    std::vector<uint32_t>().swap(order);
    files.keepUnless(again);
    if (platform::debugLogging())
        for (size_t i = 0; i < files.size(); ++i)
            platform::logDebug(QStringLiteral("file:%1 filesize:%2")
                                   .arg(platform::displayPath(files.path(files[i])))
                                   .arg(files[i].size));
    return true;
}

void FileLister::takeBundle(std::string bundle, Listing &listing)
{
    if (!listing.bundlePaths.insert(bundle).second)
        return;
    platform::Catalog::Entry target;
    // The same bundle reached by two paths is one bundle, not two copies.
    if (manager_->stat(bundle, target, true) && !listing.bundleIds.insert({target.device, target.inode}).second)
        return;
    listing.bundles.push_back(std::move(bundle));
}

bool FileLister::takeInWalkOrder(std::unique_ptr<Gathered> top, Listing &listing)
{
    struct Level {
        std::unique_ptr<Gathered> gathered;
        size_t pathLength;   // of `path` while this is the deepest level
        size_t bundleLength; // of the bundle's path, a prefix of `path`; 0 outside a bundle
        size_t piece = 0;    // the next to take
    };
    std::string path = listing.files.top();
    int error = 0; // the first folder in walk order that could not be read
    std::string errorPath;
    // Where each file of the list goes, in walk order.
    std::vector<uint32_t> order;
    order.reserve(listing.files.size());
    std::vector<Level> levels;
    // Whatever a level could not read, and the bundle its files make, come where it is met.
    const auto met = [&](const Level &level) {
        if (const int failed = level.gathered->error.load(); failed && !error) {
            error = failed;
            errorPath = path;
        }
        if (level.gathered->bundleTaken)
            takeBundle(path.substr(0, level.bundleLength), listing);
    };
    const bool topBundled = top->bundled;
    levels.push_back(Level{std::move(top), path.size(), topBundled ? bundlePathOf(path).size() : 0});
    met(levels.back());
    while (!levels.empty()) {
        Level &level = levels.back();
        Gathered &gathered = *level.gathered;
        if (level.piece == gathered.pieces.size()) {
            levels.pop_back(); // what it noted is freed
            if (!levels.empty())
                path.resize(levels.back().pathLength);
            continue;
        }
        const Gathered::Piece piece = gathered.pieces[level.piece++];
        if (piece.kind == Gathered::Piece::Files) {
            for (uint32_t i = 0; i < piece.count; ++i)
                order.push_back(piece.at + i);
        } else if (piece.kind == Gathered::Piece::Bundle) {
            takeBundle(platform::joinPath(path, gathered.bundleNames.data() + piece.at), listing);
        } else {
            std::unique_ptr<Gathered> child = std::move(gathered.folders[piece.at]);
            const size_t bundleLength = level.bundleLength;
            appendName(path, listing.files.folderName(child->index));
            const bool bundleRoot = child->bundled && !bundleLength;
            levels.push_back(Level{std::move(child), path.size(), bundleRoot ? path.size() : bundleLength});
            met(levels.back());
        }
    }
    listing.files.reorder(std::move(order));
    if (!error)
        return true;
    // Whatever could not be read is missing from the search: the log says so.
    logUnread(error, errorPath);
    return errorPath != listing.files.top();
}
