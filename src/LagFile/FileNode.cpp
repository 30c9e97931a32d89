/*
 * Creates tree nodes that keep their name bytes right after the object and link to their father
 * or, at the top level, to the tree's folder string. Paths are rebuilt from these links on each
 * call rather than stored. A child list is allocated on first non-const access, and destroying a
 * node flattens its subtree into a work list instead of recursing.
 */
#include "LagFile/FileNode.h"

#include "LagFile/SystemFolder.h"
#include "platform/DisplayPath.h"
#include "platform/Catalog.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <iterator>

std::unique_ptr<FileNode> FileNode::make(std::string_view name, bool isDirectory, bool top, void *up)
{
    // The NameBytes placement new reserves name.size() bytes after the object, which the
    // constructor fills from this + 1.
    std::unique_ptr<FileNode> node(new (NameBytes{name.size()}) FileNode(name, isDirectory, top));
    // top decides which union member is valid; path reads the same member according to top_.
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
    : nameLength_(static_cast<uint16_t>(name.size())), isDirectory_(isDirectory), top_(top)
{
    up_.father = nullptr;
    std::memcpy(reinterpret_cast<char *>(this + 1), name.data(), name.size());
}

FileNode::~FileNode()
{
    if (!children_)
        return;
    // Each node below gives its children to this list before it goes, so none of them
    // destroys a tree of its own.
    Children doomed = std::move(*children_);
    // Moving every grandchild into one list keeps the destruction of a deep chain from growing the
    // call stack.
    while (!doomed.empty()) {
        std::unique_ptr<FileNode> node = std::move(doomed.back());
        doomed.pop_back();
        if (node->children_) {
            std::move(node->children_->begin(), node->children_->end(), std::back_inserter(doomed));
            node->children_->clear();
        }
    }
}

const FileNode::Children &FileNode::children() const
{
    // Const access to a node without children returns one shared empty list instead of allocating.
    static const Children none;
    return children_ ? *children_ : none;
}

FileNode::Children &FileNode::children()
{
    if (!children_)
        children_ = std::make_unique<Children>();
    return *children_;
}

std::string FileNode::path() const
{
    std::vector<const FileNode *> chain;
    const FileNode *node = this;
    // Climbs father links to the top node and collects the nodes passed. For folder /a, top node b
    // and child c, the result is /a joined with b, followed by /c.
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
