/*
 * Checks two readers the command relies on. The first turns lsblk JSON and blkid export lines into
 * BlockDevice records. The second is ToolRunner, which starts only programs found in its own
 * folders, streams each output line flagged by stream, and stops a program at its time limit.
 */
#include "BlockDevice.h"
#include "ToolRunner.h"

#include "support/TempTree.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;

// Older lsblk writes numbers and flags as strings; blkid escapes blanks in its export lines.
TEST(ReaderTest, OlderLsblkAndBlkidExport)
{
    std::vector<diskutil::BlockDevice> devices;
    // Every number and flag is a string here: size must still become 8015314944, rm "1" removable
    // and hotplug "0" false.
    ASSERT_TRUE(diskutil::parseLsblk(R"({"blockdevices": [{"name": "sdb", "maj:min": "8:16", "type": "disk",
        "size": "8015314944", "rm": "1", "hotplug": "0", "ro": "0",
        "children": [{"name": "sdb1", "maj:min": "8:17", "type": "part", "size": "8014266368", "rm": "1"}]}]})",
                                     devices));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].kname, "sdb");
    EXPECT_EQ(devices[0].size, 8015314944u);
    EXPECT_TRUE(devices[0].removable);
    EXPECT_FALSE(devices[0].hotplug);
    ASSERT_EQ(devices[0].children.size(), 1u);

    diskutil::BlockDevice &part = devices[0].children[0];
    part.label = "kept";
    part.applyProbe(
        "DEVNAME=/dev/sdb1\nLABEL=Windows\\ Data\nUUID=01D9A0B1C2D3E4F5\nTYPE=ntfs\nPART_ENTRY_UUID=a0-1\n");
    EXPECT_EQ(part.fsType, "ntfs");
    EXPECT_EQ(part.label, "kept"); // what lsblk said stands
    EXPECT_EQ(part.uuid, "01D9A0B1C2D3E4F5");
    EXPECT_EQ(part.partUuid, "a0-1");
    diskutil::BlockDevice blank;
    blank.applyProbe("LABEL=Windows\\ Data\n");
    EXPECT_EQ(blank.label, "Windows Data");

    // Each must be rejected: empty text, no blockdevices array, a name containing '../', and an
    // entry without maj:min.
    for (const char *bad : {"", "{}", R"({"blockdevices": [{"name": "../sda", "maj:min": "8:0"}]})",
                            R"({"blockdevices": [{"name": "sda"}]})"})
        EXPECT_FALSE(diskutil::parseLsblk(bad, devices)) << bad;
}

// A tool that hangs is stopped at its time limit; lines of both outputs arrive apart.
TEST(ReaderTest, ToolRunnerStreamsAndStopsAtItsLimit)
{
    TempTree tree;
    // Writes 'one' to stdout, 'warn' to stderr and 'two' with no newline, then exits 4, or when
    // the first argument is hang, replaces itself with a 30 s sleep.
    const std::string script = tree.file("bin/checker", "#!/bin/sh\necho one\necho warn >&2\nprintf two\n"
                                                        "[ \"$1\" = hang ] && exec /bin/sleep 30\nexit 4\n");
    chmod(script.c_str(), 0755);
    const diskutil::ToolRunner tools({QString::fromStdString(tree.path("bin"))});
    std::vector<std::pair<std::string, bool>> lines;
    const auto result = tools.run(QStringLiteral("checker"), {}, 10s, [&](const QByteArray &line, bool error) {
        lines.emplace_back(line.toStdString(), error);
    });
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_FALSE(result.ok());
    // The lines arrive flagged by stream and in the order written, the unterminated 'two'
    // included.
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, bool>>{{"one", false}, {"warn", true}, {"two", false}}));

    QElapsedTimer clock;
    clock.start();
    const auto hung = tools.run(QStringLiteral("checker"), {QStringLiteral("hang")}, 300ms);
    EXPECT_TRUE(hung.timedOut);
    // A 300 ms limit against a 30 s sleep; finishing in under 10 s shows the run was cut short.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(hung.failure(QStringLiteral("checker")),
              QStringLiteral("checker did not finish in time and was stopped"));
    // A name missing from the runner's folders reports found false.
    EXPECT_FALSE(tools.run(QStringLiteral("absent"), {}, 1s).found);
    EXPECT_FALSE(diskutil::ToolRunner({}).has(QStringLiteral("sh"))); // never the caller's $PATH
}
