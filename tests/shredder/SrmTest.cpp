#include "ShredHarness.h"

#include "platform/Bundle.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Result {
    int status = -1;
    QString errors;
};

// Runs the bundle's erase tool with `args`, `input` on its standard input.
Result srm(const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(platform::Bundle::toolPath("srm"), args);
    EXPECT_TRUE(process.waitForStarted()) << "the erase tool is built into the bundle";
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(20000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QString q(const std::string &path)
{
    return QString::fromStdString(path);
}

// Sets or clears the immutable mark; false where the file system or our rights refuse it.
bool setImmutable(const std::string &path, bool on)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        close(fd);
    return done;
}

} // namespace

TEST(Srm, EachPassOptionWritesItsPassesThenRemovesTheFile)
{
    const struct {
        QString options;
        int passes;
    } cases[] = {{"-fsv", 1}, {"-fEv", 3}, {"-fmv", 7}, {"-fv", 35}, {"-fsvz", 2}, {"-fEvz", 4}};
    TempTree dir;
    for (const auto &c : cases) {
        const std::string file = dir.sizedFile("data", 70000);
        const Result result = srm({c.options, "--", q(file)});
        EXPECT_EQ(result.status, 0) << c.options.toStdString() << result.errors.toStdString();
        EXPECT_EQ(result.errors.count(QString("pass ")), c.passes) << c.options.toStdString();
        EXPECT_TRUE(result.errors.contains(QString("pass %1/%1").arg(c.passes))) << c.options.toStdString();
        EXPECT_FALSE(exists(file));
    }
    // A final zero pass comes after the random one.
    const Result zeroed = srm({"-svz", q(dir.sizedFile("data", 10))});
    EXPECT_TRUE(zeroed.errors.contains("pass 2/2 (0x00)")) << zeroed.errors.toStdString();
}

TEST(Srm, OverwritingChangesTheContentAndAZeroPassLeavesZeros)
{
    TempTree dir;
    const std::string original(5 << 20, 'A'); // over one block, and not a whole number of them
    const std::string file = dir.file("data", original + "tail");
    ASSERT_EQ(srm({"-s", "--keep-for-tests", q(file)}).status, 0);
    const std::string after = readFile(file);
    ASSERT_EQ(after.size(), original.size() + 4);
    EXPECT_EQ(after.find("AAAAAAAA"), std::string::npos);

    ASSERT_EQ(srm({"-sz", "--keep-for-tests", q(file)}).status, 0);
    EXPECT_EQ(readFile(file), std::string(original.size() + 4, '\0'));
}

TEST(Srm, LinksAreRemovedAsLinksAndNeverFollowed)
{
    TempTree dir;
    TempTree outside;
    const std::string target = outside.file("precious", "keep me");
    outside.file("folder/inside", "keep me too");
    dir.link("link", target);
    dir.link("folderlink", outside.path("folder"));

    const Result result = srm({"-sv", q(dir.path("link"))});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.errors.contains("a link")) << result.errors.toStdString();
    EXPECT_FALSE(exists(dir.path("link")));
    EXPECT_EQ(readFile(target), "keep me");

    // A link among the folders of the path is not walked through.
    EXPECT_EQ(srm({"-s", q(dir.path("folderlink/inside"))}).status, 1);
    EXPECT_EQ(readFile(outside.path("folder/inside")), "keep me too");
}

TEST(Srm, FolderWalkErasesFilesRemovesLinksAndRefusesOtherKinds)
{
    TempTree dir;
    TempTree outside;
    outside.file("precious", "keep me");
    dir.sizedFile("top/a", 100);
    dir.sizedFile("top/deep/er/b", 100);
    dir.folder("top/empty");
    dir.link("top/out", outside.root());
    ASSERT_EQ(mkfifo(dir.path("top/deep/pipe").c_str(), 0600), 0);

    const Result refused = srm({"-sr", q(dir.path("top"))});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.errors.contains("not a regular file")) << refused.errors.toStdString();
    EXPECT_TRUE(exists(dir.path("top/deep/pipe")));
    EXPECT_FALSE(exists(dir.path("top/a")));
    EXPECT_FALSE(exists(dir.path("top/deep/er")));
    EXPECT_FALSE(exists(dir.path("top/out")));
    EXPECT_EQ(readFile(outside.path("precious")), "keep me");

    unlink(dir.path("top/deep/pipe").c_str());
    EXPECT_EQ(srm({"-sr", q(dir.path("top"))}).status, 0);
    EXPECT_FALSE(exists(dir.path("top")));
    EXPECT_EQ(srm({"-s", q(dir.folder("plain"))}).status, 1) << "a folder needs -r";
}

TEST(Srm, ExitStatusForMissingPathsAndBadUsage)
{
    TempTree dir;
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"-fsvrz", q(dir.path("missing"))}, 0},
        {{"-s", q(dir.path("missing"))}, 1},
        {{"-s", "relative"}, 1},
        {{"-s"}, 2},
        {{"-s", q(dir.path("a")), q(dir.path("b"))}, 2},
        {{"-q", q(dir.path("a"))}, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(srm(c.args).status, c.status) << c.args.join(' ').toStdString();
}

TEST(Srm, NameThatIsNotTextArrivesOnStandardInput)
{
    TempTree dir;
    const std::string file = dir.sizedFile("caf\xe9", 100);
    EXPECT_EQ(srm({"-s", "--", "-"}, QByteArray::fromStdString(file) + '\0').status, 0);
    EXPECT_FALSE(exists(file));
}

TEST(Srm, HardLinkedFileLosesOnlyThisNameUnwritten)
{
    TempTree dir;
    const std::string file = dir.file("a", "shared data");
    ASSERT_EQ(link(file.c_str(), dir.path("b").c_str()), 0);
    const Result result = srm({"-sv", q(file)});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.errors.contains("2 links")) << result.errors.toStdString();
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(readFile(dir.path("b")), "shared data");
}

TEST(Srm, ImmutableFileFailsAndStays)
{
    TempTree dir;
    const std::string file = dir.file("locked", "locked data");
    if (!setImmutable(file, true))
        GTEST_SKIP() << "the immutable mark needs root and a file system that has it";
    const Result result = srm({"-s", q(file)});
    setImmutable(file, false);
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(readFile(file), "locked data");
}

TEST(Srm, TerminateEndsAPassPromptly)
{
    TempTree dir;
    const std::string file = dir.sizedFile("big", 64 << 20);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(platform::Bundle::toolPath("srm"), {"-v", q(file)}); // 35 passes
    ASSERT_TRUE(waitFor([&process] {
        process.waitForReadyRead(10);
        return process.peek(4096).contains("pass 1/35");
    }));
    QElapsedTimer timer;
    timer.start();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(3000));
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(exists(file)) << "stopped before its removal";
}
