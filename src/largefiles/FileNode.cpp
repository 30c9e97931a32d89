#include "largefiles/FileNode.h"

#include "largefiles/SystemFolder.h"
#include "platform/Catalog.h"
#include "platform/DisplayPath.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
// The leak checker looks for pointers in the heap, not in mappings of our own: a chunk's nodes
// hold their lists of children.
#define MAPPED(address, size) __lsan_register_root_region(address, size)
#define UNMAPPED(address, size) __lsan_unregister_root_region(address, size)
#else
#define POISON(address, size) ((void)(address), (void)(size))
#define UNPOISON(address, size) ((void)(address), (void)(size))
#define MAPPED(address, size) ((void)(address), (void)(size))
#define UNMAPPED(address, size) ((void)(address), (void)(size))
#endif

namespace {

// Nodes come from chunks aligned to their size, each filled by one thread from its start.
// A chunk counts the nodes in it, plus one while its thread still fills it, and is given
// back when the count drops to 0: a node finds its chunk from its own address.
constexpr size_t kChunkBytes = 256 * 1024;
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23; // Linux 5.14
#endif

struct Chunk {
    std::atomic<size_t> users{1};
};

// A chunk's pages are mapped when it is made, in one call: a page fault for each of them,
// as the nodes fill it, would cost a scan several percent of its time.
void *mapChunk()
{
    // Twice the size, so that a chunk-aligned stretch lies within; the rest goes back.
    void *mapped = mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kChunkBytes - 1) & ~uintptr_t(kChunkBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + kChunkBytes < start + 2 * kChunkBytes)
        munmap(reinterpret_cast<void *>(aligned + kChunkBytes), start + 2 * kChunkBytes - aligned - kChunkBytes);
    void *chunk = reinterpret_cast<void *>(aligned);
    madvise(chunk, kChunkBytes, kPopulateWrite); // an older kernel faults them in one by one
    MAPPED(chunk, kChunkBytes);
    return chunk;
}

void release(Chunk *chunk)
{
    if (chunk && chunk->users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        chunk->~Chunk();
        UNPOISON(chunk, kChunkBytes);
        UNMAPPED(chunk, kChunkBytes);
        munmap(chunk, kChunkBytes);
    }
}

// The chunk this thread fills.
struct Filling {
    Chunk *chunk = nullptr;
    char *next = nullptr;
    char *end = nullptr;
    ~Filling() { release(chunk); }
};

thread_local Filling filling;

void *allocate(size_t bytes)
{
    bytes = (bytes + alignof(FileNode) - 1) & ~(alignof(FileNode) - 1);
    if (size_t(filling.end - filling.next) < bytes) {
        void *memory = mapChunk();
        release(filling.chunk);
        filling.chunk = new (memory) Chunk;
        filling.next =
            static_cast<char *>(memory) + ((sizeof(Chunk) + alignof(FileNode) - 1) & ~(alignof(FileNode) - 1));
        filling.end = static_cast<char *>(memory) + kChunkBytes;
        POISON(filling.next, size_t(filling.end - filling.next));
    }
    filling.chunk->users.fetch_add(1, std::memory_order_relaxed);
    void *node = filling.next;
    filling.next += bytes;
    UNPOISON(node, bytes);
    return node;
}

void deallocate(void *node)
{
    // The node's fields count as freed memory from now on, for AddressSanitizer.
    POISON(node, sizeof(FileNode));
    release(reinterpret_cast<Chunk *>(reinterpret_cast<uintptr_t>(node) & ~uintptr_t(kChunkBytes - 1)));
}

} // namespace

void *FileNode::operator new(size_t size, NameBytes name)
{
    return allocate(size + name.count);
}

void FileNode::operator delete(void *memory, NameBytes)
{
    deallocate(memory);
}

void FileNode::operator delete(void *memory)
{
    deallocate(memory);
}

std::unique_ptr<FileNode> FileNode::make(std::string_view name, bool isDirectory, bool top, void *up)
{
    const size_t behind = (isDirectory ? sizeof(List) : 0) + name.size();
    std::unique_ptr<FileNode> node(new (NameBytes{behind}) FileNode(name, isDirectory, top));
    if (top)
        node->up_.folder = static_cast<const std::string *>(up);
    else
        node->up_.father = static_cast<FileNode *>(up);
    return node;
}

std::unique_ptr<FileNode> FileNode::make(std::string_view name, bool isDirectory, const std::string *folder)
{
    return make(name, isDirectory, true, const_cast<std::string *>(folder));
}

std::unique_ptr<FileNode> FileNode::make(std::string_view name, bool isDirectory, FileNode *father)
{
    return make(name, isDirectory, false, father);
}

FileNode::FileNode(std::string_view name, bool isDirectory, bool top)
    : nameLength_(static_cast<uint8_t>(name.size())), isDirectory_(isDirectory), top_(top)
{
    up_.father = nullptr;
    if (isDirectory_)
        new (list()) List;
    std::memcpy(const_cast<char *>(nameBytes()), name.data(), name.size());
}

void FileNode::setSeen(const platform::Catalog::Entry &entry, uint8_t deviceNumber)
{
    inode_ = entry.inode;
    deviceNumber_ = deviceNumber;
    seenType_ = S_ISREG(entry.mode) ? 1 : S_ISLNK(entry.mode) ? 2 : 3;
    if (!entry.isDirectory()) {
        stamp_ = entry.changed;
        stampKind_ = uint8_t(Stamp::Changed);
    } else if (entry.born) {
        stamp_ = entry.born;
        stampKind_ = uint8_t(Stamp::Born);
    }
}

void FileNode::setGeneration(uint32_t generation)
{
    stamp_ = generation;
    stampKind_ = uint8_t(Stamp::Generation);
}

mode_t FileNode::type() const
{
    if (isDirectory_)
        return S_IFDIR;
    switch (seenType_) {
    case 1:
        return S_IFREG;
    case 2:
        return S_IFLNK;
    default:
        return 0; // not recorded, or a kind the deletion need not tell apart by type
    }
}

FileNode::~FileNode()
{
    if (!isDirectory_)
        return;
    if (List &held = *list()) {
        // Each node below gives its children to this list before it goes, so none of them
        // destroys a tree of its own: a tree of any depth goes without recursion.
        Children doomed = std::move(*held);
        while (!doomed.empty()) {
            std::unique_ptr<FileNode> node = std::move(doomed.back());
            doomed.pop_back();
            if (node->isDirectory_ && *node->list()) {
                Children &below = **node->list();
                std::move(below.begin(), below.end(), std::back_inserter(doomed));
                below.clear();
            }
        }
    }
    list()->~List();
}

const FileNode::Children &FileNode::children() const
{
    static const Children none;
    return isDirectory_ && *list() ? **list() : none;
}

FileNode::Children &FileNode::children()
{
    if (!isDirectory_) {
        // Read through a pointer to a file, the list is empty; only a folder's is ever filled.
        static Children none;
        return none;
    }
    List &held = *list();
    if (!held)
        held = std::make_unique<Children>();
    return *held;
}

std::string FileNode::path() const
{
    std::vector<const FileNode *> chain;
    const FileNode *node = this;
    for (; !node->top_; node = node->up_.father)
        chain.push_back(node);
    std::string result = platform::joinPath(*node->up_.folder, std::string(node->name()));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        result += '/';
        result += (*it)->name();
    }
    return result;
}

QString FileNode::displayName() const
{
    const std::string_view bytes = name();
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString FileNode::displayPath() const
{
    return platform::displayPath(path());
}

bool FileNode::isSystemFile() const
{
    return SystemFolder::isSystemFileWithFilePath(path());
}
