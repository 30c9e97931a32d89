// Removes items with the right it was started with (through pkexec) for as long as it runs.
//
// Protocol: once running it writes "ready\n". It then reads requests from standard input,
// each four fields ended by a NUL byte:
//   1. the path of the root folder a scan recorded;
//   2. the root's identity as the scan saw it: "<device> <inode> <mount id>" in decimal;
//   3. the absolute path of the item below that root;
//   4. the item's identity as "<device> <inode> <size> <type> <modified> <changed>", or
//      empty when it is not checked: the type is the S_IFMT bits, the times nanoseconds
//      since the epoch; "-" for what was not recorded (the size of a folder, say). The last
//      three may be left out.
// It removes the item the way every removal of Pumicor does (the root checked, no link
// followed, no other mount entered) and answers one line per request: "0" when the item is
// gone, else the errno value. A malformed request is answered with EINVAL. It ends when
// standard input closes.
#include "platform/ItemRemover.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <type_traits>

namespace {

bool readField(std::string &field)
{
    field.clear();
    for (int c; (c = std::getchar()) != EOF;) {
        if (c == '\0')
            return true;
        field += static_cast<char>(c);
    }
    return false;
}

int removeOne(const std::string &rootPath, const std::string &rootIdentity, const std::string &item,
              const std::string &itemIdentity)
{
    platform::RemovalRoot root{rootPath};
    uintmax_t device = 0, inode = 0, mountId = 0;
    if (std::sscanf(rootIdentity.c_str(), "%ju %ju %ju", &device, &inode, &mountId) != 3)
        return EINVAL;
    root.device = static_cast<dev_t>(device);
    root.inode = static_cast<ino_t>(inode);
    root.mountId = mountId;

    std::optional<platform::ItemIdentity> expected;
    if (!itemIdentity.empty()) {
        char fields[4][32] = {};
        const int got = std::sscanf(itemIdentity.c_str(), "%ju %ju %31s %31s %31s %31s", &device, &inode, fields[0],
                                    fields[1], fields[2], fields[3]);
        if (got != 3 && got != 6)
            return EINVAL;
        expected = platform::ItemIdentity{static_cast<dev_t>(device), static_cast<ino_t>(inode), std::nullopt};
        // Each optional number: "-" when not recorded.
        const auto number = [](const char *text, auto &out) {
            if (std::string(text) == "-")
                return true;
            intmax_t value = 0;
            char rest = 0;
            if (std::sscanf(text, "%jd%c", &value, &rest) != 1)
                return false;
            out = static_cast<std::remove_reference_t<decltype(*out)>>(value);
            return true;
        };
        std::optional<intmax_t> type;
        if (!number(fields[0], expected->size)
            || (got == 6
                && (!number(fields[1], type) || !number(fields[2], expected->modified)
                    || !number(fields[3], expected->changed))))
            return EINVAL;
        expected->type = static_cast<mode_t>(type.value_or(0));
    }
    return platform::ItemRemover().remove(root, item, expected).error;
}

} // namespace

int main()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    std::string rootPath, rootIdentity, item, itemIdentity;
    while (readField(rootPath)) {
        const bool whole = readField(rootIdentity) && readField(item) && readField(itemIdentity);
        std::fprintf(stdout, "%d\n", whole ? removeOne(rootPath, rootIdentity, item, itemIdentity) : EINVAL);
        std::fflush(stdout);
        if (!whole)
            break;
    }
    return 0;
}
