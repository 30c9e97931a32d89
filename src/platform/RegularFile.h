#pragma once

#include <QByteArray>

#include <fcntl.h>

#include <optional>
#include <string>

namespace platform {

// Whether a link in the place of the file is followed. Reading through a link harms nothing
// by itself, and some places hold links by design (Flatpak exports its desktop entries as
// links into the installation); a reader that goes on to change or delete what it read
// refuses them.
enum class LastLink { Refuse, Follow };

// The whole contents of a file from outside (a desktop entry, a profile list, a property
// list), read only when it is a regular file of at most `maxBytes`. A FIFO or a device in the
// file's place is refused without blocking: no page may hang on what someone left under a
// known name.
std::optional<QByteArray> readRegularFile(const std::string &path, qint64 maxBytes, LastLink link = LastLink::Refuse);

// The same open, for a reader that goes on by descriptor (a database, a large file): a
// read-only descriptor of a regular file, or -1 with errno set (ELOOP for a refused link,
// EINVAL for anything but a regular file). A relative path is taken below `folder`.
int openRegularFile(const std::string &path, LastLink link = LastLink::Refuse, int folder = AT_FDCWD);

} // namespace platform
