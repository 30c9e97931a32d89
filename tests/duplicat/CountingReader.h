#pragma once

#include "platform/FileReader.h"
#include "platform/Services.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

// Reads real files and counts, per path, the opens and the bytes read; paths can be told
// to fail at open or at their first read past an offset.
class CountingReader : public platform::FileReader {
public:
    int open(const std::string &path, uint64_t &size, bool followLink) override;
    ssize_t read(int fd, void *buffer, size_t length, uint64_t offset) override;
    void dropCache(int fd, uint64_t offset, uint64_t length) override;
    void close(int fd) override;

    int opens(const std::string &path) const;
    uint64_t bytes(const std::string &path) const;
    int totalOpens() const;

    std::set<std::string> failOpen;
    std::map<std::string, uint64_t> failReadAt;

private:
    platform::LinuxFileReader real_;
    mutable std::mutex mutex_;
    std::map<int, std::string> pathOf_;
    std::map<std::string, int> opens_;
    std::map<std::string, uint64_t> bytes_;
};

// Installs a CountingReader as the file reader for the scope's lifetime.
struct CountingReaderScope {
    CountingReaderScope() { platform::services().fileReader = reader; }
    ~CountingReaderScope() { platform::services().fileReader = std::make_shared<platform::LinuxFileReader>(); }
    std::shared_ptr<CountingReader> reader = std::make_shared<CountingReader>();
};
