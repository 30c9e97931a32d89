#pragma once

#include "platform/FileReader.h"
#include "platform/Services.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

// Reads real files and counts, per path, the opens and the bytes read; paths can be told
// to fail at open or at their first read past an offset. A file opened below a folder is
// counted under the folder's path joined with the relative one.
class CountingReader : public platform::FileReader {
public:
    int open(const std::string &path, platform::OpenedFile &opened, bool followLink) override;
    int openBelow(int folder, const std::string &relative, platform::OpenedFile &opened) override;
    int openFolderBelow(int folder, const std::string &relative) override
    {
        return real_.openFolderBelow(folder, relative);
    }
    ssize_t read(int fd, void *buffer, size_t length, uint64_t offset) override;
    ssize_t readCached(int fd, void *buffer, size_t length, uint64_t offset) override;
    void willNeed(int fd, uint64_t offset, uint64_t length) override { real_.willNeed(fd, offset, length); }
    void close(int fd) override;

    int opens(const std::string &path) const;
    uint64_t bytes(const std::string &path) const;
    int totalOpens() const;
    // Descriptors open now, and the most ever open at once.
    size_t openNow() const;
    size_t mostOpen() const;

    std::set<std::string> failOpen;
    // Tells readCached() that nothing is in the cache, so that every read is read().
    bool coldCache = false;
    // Called with the path before each open.
    std::function<void(const std::string &)> onOpen;
    std::map<std::string, uint64_t> failReadAt;

private:
    // Counts the open and tells whether it is to fail.
    bool opening(const std::string &path);
    int opened(int fd, const std::string &path);
    // Runs `read` unless the path is told to fail there, and counts what it read.
    ssize_t counted(int fd, size_t length, uint64_t offset, const std::function<ssize_t()> &read);

    platform::LinuxFileReader real_;
    mutable std::mutex mutex_;
    std::map<int, std::string> pathOf_;
    size_t mostOpen_ = 0;
    std::map<std::string, int> opens_;
    std::map<std::string, uint64_t> bytes_;
};

// Installs a CountingReader as the file reader for the scope's lifetime.
struct CountingReaderScope {
    CountingReaderScope() { platform::services().fileReader = reader; }
    ~CountingReaderScope() { platform::services().fileReader = std::make_shared<platform::LinuxFileReader>(); }
    std::shared_ptr<CountingReader> reader = std::make_shared<CountingReader>();
};
