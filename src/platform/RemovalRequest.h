#pragma once

#include "platform/ItemRemover.h"

#include <optional>
#include <string>

namespace platform {

// One removal asked of the administrator helper (tools/authhelper), as it crosses the pipe:
// four fields, each ended by a NUL byte:
//   1. the path of the root folder a scan recorded;
//   2. the root's identity as the scan saw it: "<device> <inode> <mount id>" in decimal;
//   3. the absolute path of the item below that root;
//   4. the item's identity as
//      "<device> <inode> <size> <type> <modified> <changed> <born> <generation>", or empty
//      when it is not checked: the type is the S_IFMT bits, the times nanoseconds since the
//      epoch, the generation a folder's inode generation; "-" for what was not recorded (the
//      size of a folder, say).
// The helper runs with the administrator's right and reads what an unprivileged program
// wrote, so a field is taken only in exactly the form written here: plain decimal, one space
// between numbers, every number within its type.
struct RemovalRequest {
    RemovalRoot root;
    std::string item;
    std::optional<ItemIdentity> expected;

    // The bytes of the request.
    std::string encode() const;

    // The second field into `root`'s identity; false when it is not one.
    static bool decodeRootIdentity(const std::string &field, RemovalRoot &root);
    // The fourth field into `expected`: empty means not checked. False when it is not one.
    static bool decodeExpected(const std::string &field, std::optional<ItemIdentity> &expected);
};

} // namespace platform
