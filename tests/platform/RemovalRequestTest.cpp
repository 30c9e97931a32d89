#include "platform/RemovalRequest.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

namespace {

using platform::ItemIdentity;
using platform::RemovalRequest;

// The four NUL-ended fields of an encoded request.
std::vector<std::string> fields(const std::string &bytes)
{
    std::vector<std::string> found;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        found.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "a request ends with its last field's NUL";
    return found;
}

TEST(RemovalRequest, WhatIsWrittenReadsBackAsItWas)
{
    ItemIdentity file;
    file.device = 2049;
    file.inode = 1234567;
    file.size = UINT64_MAX;
    file.type = S_IFREG;
    file.modified = -1; // before the epoch
    file.changed = INT64_MAX;
    file.born = 1700000000123456789;
    ItemIdentity folder;
    folder.device = 64768;
    folder.inode = 2;
    folder.type = S_IFDIR;
    folder.generation = UINT32_MAX;

    for (const std::optional<ItemIdentity> &expected :
         {std::optional<ItemIdentity>(file), std::optional(folder), std::optional<ItemIdentity>()}) {
        const RemovalRequest request{{"/home/u/.cache", 2049, 77, 31}, "/home/u/.cache/a b\nc", expected};
        const auto field = fields(request.encode());
        ASSERT_EQ(field.size(), 4u);
        EXPECT_EQ(field[0], "/home/u/.cache");
        EXPECT_EQ(field[2], "/home/u/.cache/a b\nc");
        platform::RemovalRoot root{field[0]};
        ASSERT_TRUE(RemovalRequest::decodeRootIdentity(field[1], root));
        EXPECT_EQ(root.device, dev_t(2049));
        EXPECT_EQ(root.inode, ino_t(77));
        EXPECT_EQ(root.mountId, 31u);
        std::optional<ItemIdentity> back;
        ASSERT_TRUE(RemovalRequest::decodeExpected(field[3], back)) << field[3];
        ASSERT_EQ(back.has_value(), expected.has_value());
        if (!expected)
            continue;
        EXPECT_EQ(back->device, expected->device);
        EXPECT_EQ(back->inode, expected->inode);
        EXPECT_EQ(back->size, expected->size);
        EXPECT_EQ(back->type, expected->type);
        EXPECT_EQ(back->modified, expected->modified);
        EXPECT_EQ(back->changed, expected->changed);
        EXPECT_EQ(back->born, expected->born);
        EXPECT_EQ(back->generation, expected->generation);
    }
}

// The helper holds the administrator's right: a field not exactly as written is refused, so
// nothing it reads can stand for an identity it was not given.
TEST(RemovalRequest, AFieldNotExactlyAsWrittenIsRefused)
{
    const char *const roots[] = {
        "",
        "1 2",
        "1 2 3 4",
        "1  2 3",
        " 1 2 3",
        "1 2 3 ",
        "+1 2 3",
        "-1 2 3",
        "1 2 0x3",
        "01 2 3",
        "1 2 3x",
        "18446744073709551616 2 3", // one past the largest
        "1 - 3",
    };
    for (const char *text : roots) {
        platform::RemovalRoot root{"/r", 9, 9, 9};
        EXPECT_FALSE(RemovalRequest::decodeRootIdentity(text, root)) << '"' << text << '"';
        EXPECT_EQ(root.device, dev_t(9)) << "a refused field leaves the root as it was";
    }

    const char *const items[] = {
        "1 2 3", // the short forms are no longer written
        "1 2 3 32768 4 5",
        "1 2 3 32768 4 5 6 7 8",
        "- 2 3 32768 4 5 6 7",                   // the device is always recorded
        "1 2 3 - 4 5 6 7",                       // and so is the type
        "1 2 3 32769 4 5 6 7",                   // permission bits are not a type
        "1 2 -3 32768 4 5 6 7",                  // a size is never negative
        "1 2 3 32768 4 5 6 4294967296",          // a generation has 32 bits
        "1 2 3 32768 9223372036854775808 5 6 7", // a time has 64 bits, signed
        "1 2 3 32768 4 5 6 7\n",
        "1 2 3 32768 4 5 6 --",
        "1 2 3 32768 -0 5 6 7",
    };
    for (const char *text : items) {
        std::optional<ItemIdentity> expected;
        EXPECT_FALSE(RemovalRequest::decodeExpected(text, expected)) << '"' << text << '"';
    }

    std::optional<ItemIdentity> unrecorded;
    ASSERT_TRUE(RemovalRequest::decodeExpected("1 2 - 16384 - - - -", unrecorded));
    EXPECT_FALSE(unrecorded->size || unrecorded->modified || unrecorded->changed || unrecorded->born
                 || unrecorded->generation);
}

} // namespace
