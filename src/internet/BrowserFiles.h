#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// File helpers of Internet Cleanup. Paths are bytes as the file system gave them.
namespace BrowserFiles {

// 0 when nothing is there. A file (or link) counts its own size; a folder the sizes of
// everything below it on its own file system that is not a folder, following no link and
// counting each inode once.
int64_t fileSizeWithPath(const std::string &path);
// The folder's entry names, sorted; none for "", " ", a missing path, a link or one not
// listable.
std::optional<std::vector<std::string>> getAllFileWithPath(const std::string &path);
// The entries of the folder whose names contain `part` (case-sensitive), as full paths.
std::vector<std::string> entriesContaining(const std::string &folder, const std::string &part);
bool exists(const std::string &path);

} // namespace BrowserFiles
