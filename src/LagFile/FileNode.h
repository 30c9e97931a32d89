#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One listed entry of the Large File Cleaner's tree. A node lives in exactly one list (its
// father's children, or the tree's top level) and knows its index there, so the model and
// the re-ordering never search for it. Everything but `state` and `isExpand` is guarded by
// the lock of the FileTree that owns the node; those two belong to the main thread.
class FileNode {
public:
    using Children = std::vector<std::unique_ptr<FileNode>>;

    // A top-level node: its path is `folder` joined with `name`. `folder` must outlive the
    // node (the tree keeps it).
    FileNode(std::string name, bool isDirectory, const std::string *folder);
    // A node below `father`.
    FileNode(std::string name, bool isDirectory, FileNode *father);

    FileNode(const FileNode &) = delete;
    FileNode &operator=(const FileNode &) = delete;

    const std::string &name() const { return name_; }
    // Full path as the file system gave it; built from the fathers, not stored per node.
    std::string path() const;
    QString displayName() const;
    QString displayPath() const;
    bool isSystemFile() const;

    bool isDirectory() const { return isDirectory_; }
    FileNode *father() const { return top_ ? nullptr : up_.father; }

    uint64_t size() const { return size_; }
    void setSize(uint64_t size) { size_ = size; }

    int64_t state() const { return state_; }
    void setState(int64_t state) { state_ = static_cast<int8_t>(state); }

    bool isExpand() const { return isExpand_; }
    void setIsExpand(bool expand) { isExpand_ = expand; }

    const Children &children() const { return children_; }
    Children &children() { return children_; }

    // Index of this node in the list that holds it.
    uint32_t row() const { return row_; }
    void setRow(uint32_t row) { row_ = row; }

private:
    std::string name_;
    union {
        FileNode *father;
        const std::string *folder;
    } up_;
    Children children_;
    uint64_t size_ = 0;
    uint32_t row_ = 0;
    int8_t state_ = 0;
    bool isDirectory_ : 1;
    bool isExpand_ : 1;
    bool top_ : 1;
};
