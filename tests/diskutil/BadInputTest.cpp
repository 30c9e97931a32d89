/*
 * Runs the diskutil command on a FakeMachine with bad input and checks its exit status, its
 * message on standard error, an empty standard output and an empty list of changes. The cases use
 * three statuses. Status 2 is wrong arguments and is the only one that prints a usage text. Status
 * 1 is a request this system cannot carry out. Status 3 is a path that is not a usable device
 * node. A second test empties the search path, so lsblk cannot be found.
 */
#include "FakeMachine.h"

#include "support/TempTree.h"

#include <gtest/gtest.h>

// Each mistake gets one clear line, the usage where the arguments are wrong, a non-zero
// status, and no tool that changes anything.
TEST(BadInputTest, ClearMessageAndNonZeroStatus)
{
    // TempTree supplies a regular file and a symbolic link to /dev/sda, so the device checks see a
    // non-device and a link.
    TempTree tree;
    const QString file = QString::fromStdString(tree.file("image.img", "not a disk"));
    const QString link = QString::fromStdString(tree.link("disk", "/dev/sda"));
    struct Case {
        QStringList arguments;
        int status;
        const char *message;
    };
    // Names that begin with "-" are refused by both rename and eraseVolume; "-f" after unmount and
    // the relative "../sdc1" are taken as device names and not found.
    const Case cases[] = {
        {{}, 2, "no verb was given"},
        {{QStringLiteral("format")}, 2, "unknown verb \"format\""},
        {{QStringLiteral("info")}, 2, "info takes [-plist] <device>"},
        {{QStringLiteral("list"), QStringLiteral("sdc")}, 2, "list takes [-plist]"},
        {{QStringLiteral("mount"), QStringLiteral("sdc1"), QStringLiteral("sdc2")}, 2, "mount takes <device>"},
        {{QStringLiteral("eraseVolume"), QStringLiteral("ExFAT"), QStringLiteral("X")}, 2, "eraseVolume takes"},
        {{QStringLiteral("eraseVolume"), QStringLiteral("ExFAT"), QStringLiteral("X"), QStringLiteral("sdc1"),
          QStringLiteral("--expect-uuid")},
         2,
         "eraseVolume takes"},
        {{QStringLiteral("eraseVolume"), QStringLiteral("--expect-uuid")}, 2, "--expect-uuid needs a UUID"},
        {{QStringLiteral("eraseVolume"), QStringLiteral("FAT99"), QStringLiteral("X"), QStringLiteral("sdc1")},
         2,
         "unknown file-system type \"FAT99\""},
        {{QStringLiteral("eraseVolume"), QStringLiteral("Journaled HFS+"), QStringLiteral("X"), QStringLiteral("sdc1")},
         1,
         "Journaled HFS+ volumes cannot be made on this system"},
        {{QStringLiteral("eraseVolume"), QStringLiteral("APFS"), QStringLiteral("X"), QStringLiteral("sdc1")},
         1,
         "APFS volumes cannot be made on this system"},
        {{QStringLiteral("info"), file}, 3, "image.img: is not a block device"},
        {{QStringLiteral("eraseVolume"), QStringLiteral("ExFAT"), QStringLiteral("X"), link},
         3,
         "disk: is a symbolic link; give the device node itself"},
        {{QStringLiteral("info"), QStringLiteral("/dev/sdz9")}, 3, "/dev/sdz9: no such device"},
        {{QStringLiteral("unmount"), QStringLiteral("-f")}, 3, "-f: no such device"},
        {{QStringLiteral("info"), QStringLiteral("../sdc1")}, 3, "../sdc1: no such device"},
        {{QStringLiteral("rename"), QStringLiteral("sdc1"), QStringLiteral("two\nlines")},
         2,
         "a volume name must not hold line breaks"},
        {{QStringLiteral("rename"), QStringLiteral("sdc1"), QStringLiteral("-rf")},
         2,
         "a volume name must not start with \"-\""},
        {{QStringLiteral("eraseVolume"), QStringLiteral("ExFAT"), QStringLiteral("--help"), QStringLiteral("sdc1")},
         2,
         "a volume name must not start with \"-\""},
        {{QStringLiteral("rename"), QStringLiteral("sdc1"), QString()}, 2, "the volume name is empty"},
        {{QStringLiteral("verifyvolume"), QStringLiteral("sdc")}, 1, "/dev/sdc holds no volume that can be checked"},
    };
    for (const Case &c : cases) {
        // A fresh machine for each case keeps the output and changes of one case out of the next.
        FakeMachine machine("usb-gpt");
        EXPECT_EQ(machine.run(c.arguments), c.status) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_NE(machine.err.find(c.message), std::string::npos) << machine.err;
        // The usage text appears exactly when the status is 2, and for no other status.
        EXPECT_EQ(machine.err.find("usage:") != std::string::npos, c.status == 2) << machine.err;
        EXPECT_TRUE(machine.out.empty()) << machine.out;
        EXPECT_TRUE(machine.changes().empty()) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(BadInputTest, UnreadableLsblkOutputFailsClearly)
{
    FakeMachine machine("usb-gpt");
    // With an empty search path, list fails with status 1 instead of reading output that does not
    // exist.
    machine.host.searchPath = {}; // no lsblk at all
    EXPECT_EQ(machine.run({QStringLiteral("list")}), 1);
    EXPECT_NE(machine.err.find("lsblk is not installed"), std::string::npos) << machine.err;
}
