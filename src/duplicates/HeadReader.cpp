/*
 * Works out the digests of the first bytes of listed files while keeping opens and reads cheap.
 * openListedFile opens a name below a folder descriptor and rejects the result when its device and
 * inode differ from the listing's. HeadReader::folder keeps one folder descriptor and opens
 * another only when the folder index changes, which is rare because the indices come in list
 * order. read walks the indices in shares of Digester::kOpenAtOnce: it first opens each file of a
 * share and tries a cached read, then does blocking reads for the files left open.
 */
#include "duplicates/HeadReader.h"

#include "platform/FileReader.h"

#include <algorithm>
#include <cerrno>

int openListedFile(platform::FileReader &reader, const FileList::File &file, int folder, const std::string &relative,
                   platform::OpenedFile &opened)
{
    const int fd = reader.openBelow(folder, relative, opened);
    // The identity is checked after opening, so a different file now under the same name is closed
    // and reported as ESTALE instead of being digested.
    if (fd >= 0 && (opened.device != file.device || opened.inode != file.inode)) {
        reader.close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

HeadReader::HeadReader(const FileList &list, int top, platform::FileReader &reader)
    : list_(list), top_(top), reader_(reader)
{
}

int HeadReader::folder(uint32_t index)
{
    if (index != folderIndex_) {
        folderIndex_ = index;
        // Index 0 is the chosen folder itself, answered by top_, so folder_ is given -1 rather
        // than a second descriptor of it.
        folder_.reset(index == 0 ? -1 : reader_.openFolderBelow(top_, list_.relativeFolderPath(index)));
    }
    return index == 0 ? top_ : folder_.get();
}

size_t HeadReader::read(std::span<const uint32_t> indices, std::vector<uint64_t> &heads)
{
    size_t missed = 0;
    // A head in the cache is read at once. The others of a share are asked for before the first
    // of them is read, so that on a cold cache their reads wait on the disk side by side.
    constexpr size_t kShare = Digester::kOpenAtOnce;
    std::array<int, kShare> fds{};
    const auto take = [&](uint32_t index, ssize_t n) {
        if (n >= 0)
            heads[index] = Digester::headDigest(head_.data(), size_t(n));
    };
    for (size_t from = 0; from < indices.size(); from += kShare) {
        const auto share = indices.subspan(from, std::min(kShare, indices.size() - from));
        for (size_t k = 0; k < share.size(); ++k) {
            const FileList::File &file = list_[share[k]];
            const int below = folder(file.folder);
            platform::OpenedFile opened;
            // A folder that cannot be opened leaves fds[k] at -1, so the file is skipped in both
            // passes and its head stays 0.
            fds[k] = below < 0 ? -1 : openListedFile(reader_, file, below, list_.name(file), opened);
            if (fds[k] < 0)
                continue;
            // On a failed cached read the descriptor stays open in fds[k], and the second pass
            // reads it from disk.
            if (const ssize_t n = reader_.readCached(fds[k], head_.data(), head_.size(), 0); n >= 0) {
                take(share[k], n);
                reader_.close(fds[k]);
                fds[k] = -1;
            }
        }
        for (size_t k = 0; k < share.size(); ++k) {
            if (fds[k] < 0)
                continue;
            // Counts every file that needed the disk, even when that read then fails.
            ++missed;
            // A negative result is ignored by take, so the head stays 0.
            take(share[k], reader_.read(fds[k], head_.data(), head_.size(), 0));
            reader_.close(fds[k]);
        }
    }
    return missed;
}
