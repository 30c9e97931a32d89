#pragma once

#include "platform/ItemRemover.h"

#include <optional>
#include <string>

// Who an item of the Uninstaller's lists is when it is listed: its device, inode and type, its
// birth time where the file system keeps one, and else, for a folder, its inode generation; so
// an item made later under the same name, even one given the freed inode number, is refused at
// removal. No size or times: a preferences file or a log may be written to between listing and
// removal and is still the same file.
class ListedIdentity {
public:
    ListedIdentity() = delete;

    // The item at `fd`, which may be opened with O_PATH; nothing when it cannot be looked at.
    static std::optional<platform::ItemIdentity> at(int fd);
    // The item at `path` itself, a link as a link.
    static std::optional<platform::ItemIdentity> of(const std::string &path);
};
