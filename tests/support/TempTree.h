#pragma once

#include <QTemporaryDir>
#include <string>

// A temporary folder that a test fills with files, folders and links; paths are byte strings.
class TempTree {
public:
    TempTree();
    // Also what QTemporaryDir cannot remove: chains deeper than the path limit.
    ~TempTree();
    const std::string &root() const { return root_; }
    std::string path(const std::string &relative) const;

    // Creates parent folders as needed. Returns the full path.
    std::string file(const std::string &relative, const std::string &content = {});
    std::string sizedFile(const std::string &relative, size_t size);
    std::string folder(const std::string &relative);
    std::string link(const std::string &relative, const std::string &target);

private:
    QTemporaryDir dir_;
    std::string root_;
};
