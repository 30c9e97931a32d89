#include "LagFile/FileNode.h"

#include "LagFile/SystemFolder.h"
#include "platform/Catalog.h"

#include <QFile>

FileNode::FileNode(std::string name, bool isDirectory, const std::string *folder)
    : name_(std::move(name)), isDirectory_(isDirectory), isExpand_(false), top_(true)
{
    up_.folder = folder;
}

FileNode::FileNode(std::string name, bool isDirectory, FileNode *father)
    : name_(std::move(name)), isDirectory_(isDirectory), isExpand_(false), top_(false)
{
    up_.father = father;
}

std::string FileNode::path() const
{
    std::vector<const FileNode *> chain;
    const FileNode *node = this;
    for (; !node->top_; node = node->up_.father)
        chain.push_back(node);
    std::string result = platform::joinPath(*node->up_.folder, node->name_);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        result = platform::joinPath(result, (*it)->name_);
    return result;
}

QString FileNode::displayName() const
{
    return QFile::decodeName(QByteArray::fromStdString(name_));
}

QString FileNode::displayPath() const
{
    return QFile::decodeName(QByteArray::fromStdString(path()));
}

bool FileNode::isSystemFile() const
{
    return SystemFolder::isSystemFileWithFilePath(path());
}
