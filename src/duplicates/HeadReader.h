#pragma once

#include "duplicates/Digester.h"
#include "duplicates/FileLister.h"
#include "platform/Fd.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {
class FileReader;
struct OpenedFile;
} // namespace platform

// Opens the listed `file` at `relative` below the open `folder`, never through a link, and
// only while it is still the file the listing saw (ESTALE when another took its place).
int openListedFile(platform::FileReader &reader, const FileList::File &file, int folder, const std::string &relative,
                   platform::OpenedFile &opened);

// Works out the digests of the first bytes of listed files in list order, where the files of
// a folder follow one another: each is opened below one descriptor of its folder, so that the
// system looks up its name alone, not every folder from the chosen one down again. One thread
// at a time.
class HeadReader {
public:
    HeadReader(const FileList &list, int top, platform::FileReader &reader);

    // Stores the head digest of list[i] in heads[i] for each i of `indices`, which are in list
    // order. Leaves 0 where a file cannot be opened or read: the digester tries it again then,
    // and tells why. Returns how many heads were not in the cache.
    size_t read(std::span<const uint32_t> indices, std::vector<uint64_t> &heads);

private:
    // A descriptor of the listed folder, -1 when it cannot be opened.
    int folder(uint32_t index);

    const FileList &list_;
    const int top_;
    platform::FileReader &reader_;
    uint32_t folderIndex_ = 0; // the chosen folder's own, whose descriptor is top_
    platform::Fd folder_;
    std::array<char, Digester::kPrefixBytes> head_;
};
