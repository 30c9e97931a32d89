#pragma once

#include <optional>
#include <sys/types.h>

// What keeps a file from being written: its permission bits and its immutable and append-only
// marks. The erase tool lifts them to overwrite a file and puts them back when the file stays;
// the File Shredder records them before the tool starts and puts them back itself when it had
// to kill the tool. Plain POSIX, so the tool shares it.
struct FileProtection {
    mode_t mode = 0;
    int marks = 0; // FS_IMMUTABLE_FL and FS_APPEND_FL, of those the file has

    // Of the file held by `fd` (an O_PATH descriptor will do).
    static std::optional<FileProtection> of(int fd);
    // Gives the regular file held by `fd` this protection again, its other flags untouched;
    // true when it has it afterwards.
    bool putBack(int fd) const;

    bool operator==(const FileProtection &) const = default;
};
