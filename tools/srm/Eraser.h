#pragma once

#include "FileShape.h"
#include "Options.h"
#include "RandomSource.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class WriteAccess;

// Overwrites files pass after pass and removes them, or a folder's whole content and then the
// emptied folders. Every file is held by a descriptor from the moment it is checked; every
// entry is reached from the descriptor of the folder holding it, so no path text is ever
// longer than one name.
class Eraser {
public:
    // How often a file may change under the passes before it is left as it is.
    static constexpr int changeRounds = 3;

    explicit Eraser(const Options &options) : options_(options) {}

    // Erases the entry `name` of the open folder `parent`; `shown` names it in messages.
    // Returns true when it is gone. With `chosen`, only while the entry is still the item chosen.
    bool eraseEntry(int parent, const std::string &name, const std::string &shown, const ItemPlace *chosen = nullptr);

private:
    // Where -v tells what it does: with the progress, so that standard error holds only what
    // went wrong.
    int notes() const { return options_.progress ? STDOUT_FILENO : STDERR_FILENO; }
    bool fail(const std::string &shown, int error);
    bool stopped(const std::string &shown);
    bool anotherName(const std::string &shown);
    bool keepAsFound(WriteAccess &access, const std::string &shown);

    bool eraseFile(int parent, const std::string &name, const std::string &shown, const struct stat &seen);
    bool overwrite(int fd, const std::string &shown);
    bool writePass(int fd, int pattern, const std::vector<FileShape::Extent> &extents, const std::string &shown);
    void reportProgress();
    bool removeOverwritten(int parent, const std::string &name, const std::string &shown, int file);
    bool renameAndUnlink(int parent, const std::string &name, const std::string &shown, int file);
    static void syncFolder(int folder);

    bool notEntered(const std::string &shown, int error);
    bool eraseFolder(int top, const std::string &topName, const std::string &topShown);
    bool removeFolder(int parent, const std::string &name, const std::string &shown);

    const Options &options_;
    std::vector<unsigned char> block_;
    RandomSource random_;
    uint64_t written_ = 0; // bytes put on the disk, for the progress lines
};
