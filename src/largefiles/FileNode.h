#pragma once

#include "platform/Catalog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// One listed entry of the Large File Cleaner's tree. A node lives in exactly one list (its
// father's children, or the tree's top level) and knows its index there, so the model and
// the re-ordering never search for it. Everything but `state` and `isExpand` is guarded by
// the lock of the FileTree that owns the node; those two belong to the main thread.
//
// A scan holds a node per entry of a whole disk, so a node is small: its name is stored
// right behind it in the same allocation, its path is built from its fathers, a file
// carries no list of children, and nodes are carved from large chunks (see FileNode.cpp)
// without the header and rounding of a heap block each.
class FileNode {
public:
    using Children = std::vector<std::unique_ptr<FileNode>>;

    // A top-level node: its path is `folder` joined with `name`. `folder` must outlive the
    // node (the tree keeps it).
    static std::unique_ptr<FileNode> make(std::string_view name, bool isDirectory, const std::string *folder);
    // A node below `father`.
    static std::unique_ptr<FileNode> make(std::string_view name, bool isDirectory, FileNode *father);

    FileNode(const FileNode &) = delete;
    FileNode &operator=(const FileNode &) = delete;
    ~FileNode();
    static void operator delete(void *memory);

    std::string_view name() const { return {nameBytes(), nameLength_}; }
    // Full path as the file system gave it.
    std::string path() const;
    QString displayName() const;
    QString displayPath() const;
    bool isSystemFile() const;

    bool isDirectory() const { return isDirectory_; }
    FileNode *father() const { return top_ ? nullptr : up_.father; }

    uint64_t size() const { return size_; }
    void setSize(uint64_t size) { size_ = size; }

    int64_t state() const { return state_; }
    void setState(int64_t state) { state_ = static_cast<uint8_t>(state) & 3; }

    bool isExpand() const { return isExpand_; }
    void setIsExpand(bool expand) { isExpand_ = expand; }

    // A file's list is always empty, and only a folder's may be changed.
    const Children &children() const;
    Children &children();

    // Index of this node in the list that holds it.
    uint32_t row() const { return row_; }
    void setRow(uint32_t row) { row_ = row; }

    // Who the entry was when the scan listed it: its inode, its type (the S_IFMT bits), the
    // tree's number for its device (FileTree::deviceNumber) and the stamp below. Set by the scan
    // before the node joins the tree; a deletion removes the entry only while it still is that one.
    void setSeen(const platform::Catalog::Entry &entry, uint8_t deviceNumber);
    ino_t inode() const { return inode_; }
    uint8_t deviceNumber() const { return deviceNumber_; }
    // 0 when not recorded.
    mode_t type() const;

    // What tells the entry from a new one that got its inode number. A file's is its last status
    // change, in nanoseconds: set anew for every new inode and moved by every write, it tells
    // what its birth and modification times would, in a third of the room. A folder's is its
    // birth time or, where none is kept, its inode generation, which the scan adds once it holds
    // the folder open.
    enum class Stamp : uint8_t { None, Changed, Born, Generation };
    Stamp stampKind() const { return Stamp(stampKind_); }
    int64_t stamp() const { return stamp_; }
    void setGeneration(uint32_t generation);

private:
    struct NameBytes {
        size_t count;
    };
    using List = std::unique_ptr<Children>;
    static void *operator new(size_t size, NameBytes name);
    static void operator delete(void *memory, NameBytes);
    static std::unique_ptr<FileNode> make(std::string_view name, bool isDirectory, bool top, void *up);
    FileNode(std::string_view name, bool isDirectory, bool top);

    // Behind a folder's node comes its list of children, then (for every node) the name.
    List *list() const { return reinterpret_cast<List *>(const_cast<FileNode *>(this) + 1); }
    const char *nameBytes() const
    {
        return reinterpret_cast<const char *>(this + 1) + (isDirectory_ ? sizeof(List) : 0);
    }

    union {
        FileNode *father;
        const std::string *folder;
    } up_;
    uint64_t size_ = 0;
    ino_t inode_ = 0;
    int64_t stamp_ = 0;
    uint32_t row_ = 0;
    uint8_t nameLength_; // a name is at most NAME_MAX (255) bytes
    uint8_t deviceNumber_ = 0;
    // The main thread's flags and the scan's never share a byte.
    uint8_t state_ : 2 = 0;
    bool isExpand_ : 1 = false;
    uint8_t : 0;
    const bool isDirectory_ : 1;
    const bool top_ : 1;
    uint8_t seenType_ : 2 = 0; // 0 not recorded, 1 regular file, 2 link, 3 other
    uint8_t stampKind_ : 2 = 0;
};

static_assert(sizeof(FileNode) == 40 && alignof(FileNode) == alignof(std::unique_ptr<FileNode::Children>));
