/*
 * A temporary folder on QTemporaryDir, with helpers that create files, folders and links below it
 * by relative path.
 */
#include "support/TempTree.h"

#include "platform/ItemRemover.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

// root_ can be set from dir_ because dir_ is declared first.
TempTree::TempTree() : root_(dir_.path().toStdString())
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
}

TempTree::~TempTree()
{
    const auto root = platform::RemovalRoot::open(root_);
    std::error_code error;
    // Without a removal root, everything is left to QTemporaryDir.
    if (!root)
        return;
    for (const auto &entry : fs::directory_iterator(root_, error))
        platform::ItemRemover().remove(*root, entry.path().string());
}

std::string TempTree::path(const std::string &relative) const
{
    return relative.empty() ? root_ : root_ + '/' + relative;
}

std::string TempTree::file(const std::string &relative, const std::string &content)
{
    const std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    // An existing file is overwritten.
    std::ofstream(full, std::ios::binary) << content;
    return full;
}

std::string TempTree::sizedFile(const std::string &relative, size_t size)
{
    return file(relative, std::string(size, 'x'));
}

std::string TempTree::folder(const std::string &relative)
{
    const std::string full = path(relative);
    fs::create_directories(full);
    return full;
}

std::string TempTree::link(const std::string &relative, const std::string &target)
{
    const std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    // This fails, and throws, when something already sits at the path; the target may dangle.
    if (symlink(target.c_str(), full.c_str()) != 0)
        throw std::runtime_error("cannot make a link");
    return full;
}
