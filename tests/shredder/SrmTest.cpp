/*
 * Runs the bundle's erase tool as a separate process and checks its exit status, what it writes to
 * standard error, and what it leaves on the disk. The plain tests work in temporary folders.
 * SrmOnExt4 mounts a 48 MiB ext4 image for each test, skips when it cannot, and at teardown checks
 * that a canary tree on the volume and one outside it are unchanged. srm runs the tool to its end,
 * and srmPaused holds it after each pass so a case can change the file there. inOption builds the
 * identity of a chosen path that the tool checks before acting.
 */
#include "ShredHarness.h"
#include "StagedTool.h"

#include "platform/Bundle.h"
#include "platform/OpenBelow.h"
#include "support/HostileTree.h"
#include "support/TempMount.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstring>

#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// status stays -1 when the tool did not exit normally, so a crash or kill never passes as an exit
// code.
struct Result {
    int status = -1;
    QString errors;
};

// Runs the bundle's erase tool with `args`, `input` on its standard input; with `asNobody`,
// its copy staged for others, as uid 65534.
Result srm(const QStringList &args, const QByteArray &input = {}, const StagedTool *asNobody = nullptr)
{
    QProcess process;
    if (asNobody) {
        process.setProcessEnvironment(asNobody->environment());
        // Groups, then the gid, then the uid are dropped, in that order, because after setuid the
        // other two calls would be refused. Any failure ends the child with 120 before the tool
        // starts.
        process.setChildProcessModifier([] {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(120);
        });
    }
    process.start(asNobody ? asNobody->program() : platform::Bundle::toolPath("srm"), args);
    EXPECT_TRUE(process.waitForStarted()) << "the erase tool is built into the bundle";
    // Closing the write channel gives the tool end-of-input, which a tool reading "-" needs before
    // it can go on.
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

} // namespace

// With -v each pass writes a "pass k/n" line. s, E and m give 1, 3 and 7 passes, no pass option
// gives 35, and z adds one zero pass, so -fsvz gives 2.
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
    // 5 MiB of 'A' plus four bytes of tail, so the last write is a partial block.
    const std::string original(5 << 20, 'A'); // over one block, and not a whole number of them
    const std::string file = dir.file("data", original + "tail");
    // --keep-for-tests leaves the file in place after its passes, so its content can be read. No
    // run of eight 'A's may survive, and the size must not change.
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

    // Removing a link must say so and leave its target's content as it was.
    const Result result = srm({"-sv", q(dir.path("link"))});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.errors.contains("a link")) << result.errors.toStdString();
    EXPECT_FALSE(exists(dir.path("link")));
    EXPECT_EQ(readFile(target), "keep me");

    // A link among the folders of the path is not walked through.
    EXPECT_EQ(srm({"-s", q(dir.path("folderlink/inside"))}).status, 1);
    EXPECT_EQ(readFile(outside.path("folder/inside")), "keep me too");
}

// One pipe in the tree makes the walk end with status 1, yet everything else is still handled:
// files erased, the empty folder and the link removed, and the link's target tree untouched. Once
// the pipe is gone, the same walk succeeds and removes the whole top folder.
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

// A missing path with -f is not an error (0), but without -f it is (1), as is a relative path. No
// path, two paths, or a -q option are usage errors (2).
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
    // The "-" argument makes the tool read the path, ended by a NUL, from standard input.
    EXPECT_EQ(srm({"-s", "--", "-"}, QByteArray::fromStdString(file) + '\0').status, 0);
    EXPECT_FALSE(exists(file));
}

// A 35-pass erase of 64 MiB is stopped once pass 1 has begun. It must exit normally with 1 within
// 3 s, and it must keep the file, since removal comes only after the last pass.
TEST(Srm, TerminateEndsAPassPromptly)
{
    TempTree dir;
    const std::string file = dir.sizedFile("big", 64 << 20);
    QProcess process;
    // Merging the channels lets peek see the pass lines written to standard error.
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

namespace {

// Who `path` and its folder are, as the File Shredder hands it to the tool.
QString inOption(const std::string &path)
{
    struct stat folder {};
    struct stat item {};
    const std::string parent = path.substr(0, path.find_last_of('/'));
    const int folderFd = open(parent.c_str(), O_PATH | O_CLOEXEC);
    const int itemFd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    fstat(folderFd, &folder);
    fstat(itemFd, &item);
    const QString option = QString("--in=%1:%2:%3:%4:%5:%6")
                               .arg(folder.st_dev)
                               .arg(folder.st_ino)
                               .arg(platform::mountIdOf(folderFd))
                               .arg(item.st_dev)
                               .arg(item.st_ino)
                               .arg(platform::mountIdOf(itemFd));
    close(folderFd);
    close(itemFd);
    return option;
}

uint64_t freeBytes(const std::string &path)
{
    struct statvfs fs {};
    statvfs(path.c_str(), &fs);
    // Space available to unprivileged users, in bytes.
    return uint64_t(fs.f_bavail) * fs.f_frsize;
}

mode_t modeOf(const std::string &path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    // Only the permission bits, set-id and sticky included, so a result compares directly with
    // 0444.
    return st.st_mode & 07777;
}

// Each case on a real ext4 volume of its own, with a canary tree on the volume and one
// outside, both checked by checksum after the tool has run.
class SrmOnExt4 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The canaries are made only after a successful mount; TearDown returns early when there
        // was none, because then they do not exist.
        volume.emplace(TempMount::ext4(dir.path("image"), dir.folder("vol"), 48));
        if (!volume->mounted())
            GTEST_SKIP() << volume->refusal();
        outside.file("canary/a", "keep");
        outside.file("canary/b", std::string(70000, 'k'));
        ASSERT_EQ(mkdir(dir.path("vol/canary").c_str(), 0755), 0);
        writeFile(dir.path("vol/canary/c"), "keep on the volume");
        volumeCanary = std::make_unique<Canary>(dir.path("vol/canary"));
        outsideCanary = std::make_unique<Canary>(outside.path("canary"));
    }
    void TearDown() override
    {
        if (!volume->mounted())
            return;
        EXPECT_TRUE(volumeCanary->unchanged());
        EXPECT_TRUE(outsideCanary->unchanged());
    }
    // An ASSERT here ends only this helper, not the calling test. The mode applies only when the
    // file is created, after the umask.
    static void writeFile(const std::string &path, const std::string &content, mode_t mode = 0644)
    {
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, mode);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
        close(fd);
    }
    std::string onVolume(const std::string &name) const { return dir.path("vol/" + name); }
    // Whether `token` is anywhere on the volume's raw image, once all that was written is on it.
    bool inImage(const std::string &token) const
    {
        const int mounted = open(dir.path("vol").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        syncfs(mounted);
        close(mounted);
        QFile image(QString::fromStdString(dir.path("image")));
        const uchar *raw = image.open(QIODevice::ReadOnly) ? image.map(0, image.size()) : nullptr;
        return raw && memmem(raw, size_t(image.size()), token.data(), token.size());
    }

    TempTree dir;
    TempTree outside;
    std::optional<TempMount> volume;
    std::unique_ptr<Canary> volumeCanary;
    std::unique_ptr<Canary> outsideCanary;
};

} // namespace

TEST_F(SrmOnExt4, SparseFileHasOnlyItsDataOverwrittenAndTheVolumeNeverFills)
{
    // 8 GiB on a 48 MiB volume, of which only a block at each end holds data.
    const std::string file = onVolume("sparse");
    const std::string marker = "MARKER-AT-THE-END";
    // Only the first 5 bytes and the marker's bytes at the very end hold data. Overwriting the
    // holes as well would need 8 GiB on a 48 MiB volume.
    const off_t size = off_t(8) << 30;
    const int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "start", 5, 0), 5);
    ASSERT_EQ(pwrite(fd, marker.data(), marker.size(), size - off_t(marker.size())), ssize_t(marker.size()));
    fsync(fd);
    close(fd);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const uint64_t freeBefore = freeBytes(dir.path("vol"));

    const Result kept = srm({"-sz", "--progress", "--keep-for-tests", q(file)});
    ASSERT_EQ(kept.status, 0) << kept.errors.toStdString();
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, size);
    // An unchanged block count and free space within 64 KiB of before show that the holes were not
    // filled in. Both data ends must now read as zeros.
    EXPECT_EQ(after.st_blocks, before.st_blocks) << "nothing was allocated";
    EXPECT_GE(freeBytes(dir.path("vol")) + (64 << 10), freeBefore);
    const int read = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::string end(marker.size(), 'x');
    ASSERT_EQ(pread(read, end.data(), end.size(), size - off_t(end.size())), ssize_t(end.size()));
    std::string start(5, 'x');
    ASSERT_EQ(pread(read, start.data(), start.size(), 0), 5);
    close(read);
    EXPECT_EQ(end, std::string(marker.size(), '\0')) << "the marker is gone";
    EXPECT_EQ(start, std::string(5, '\0'));

    const Result erased = srm({"-s", q(file)});
    EXPECT_EQ(erased.status, 0) << erased.errors.toStdString();
    EXPECT_FALSE(exists(file));
}

TEST_F(SrmOnExt4, EachKindOfFileIsShreddedOrRefusedAsItShould)
{
    // As root an immutable mark needs undoing; as anyone a read-only mode.
    const bool canMark = [this] {
        writeFile(onVolume("probe"), "x");
        const bool ok = setImmutable(onVolume("probe"), true) && setImmutable(onVolume("probe"), false);
        unlink(onVolume("probe").c_str());
        return ok;
    }();
    ASSERT_TRUE(canMark) << "ext4 as root takes the immutable mark";
    // uid 65534 must be able to walk down to the volume, and it owns the "nobody" folder where its
    // case runs.
    ASSERT_EQ(chmod(dir.root().c_str(), 0755), 0) << "uid 65534 reaches its folder";
    ASSERT_EQ(mkdir(onVolume("nobody").c_str(), 0755), 0);
    ASSERT_EQ(chown(onVolume("nobody").c_str(), 65534, 65534), 0);

    const struct Case {
        const char *name;
        std::function<QStringList()> setUp; // the arguments
        bool nobody;
        int status;
        const char *said; // in the tool's words
        std::function<void()> check;
    } cases[] = {
        {"read-only file of its owner",
         [this] {
             writeFile(onVolume("nobody/ro"), "secret", 0444);
             EXPECT_EQ(chown(onVolume("nobody/ro").c_str(), 65534, 65534), 0);
             return QStringList{"-s", q(onVolume("nobody/ro"))};
         },
         true, 0, "", [this] { EXPECT_FALSE(exists(onVolume("nobody/ro"))); }},
        {"immutable, read-only file, as root",
         [this] {
             writeFile(onVolume("locked"), "secret", 0444);
             EXPECT_TRUE(setImmutable(onVolume("locked"), true));
             return QStringList{"-s", q(onVolume("locked"))};
         },
         false, 0, "", [this] { EXPECT_FALSE(exists(onVolume("locked"))); }},
        {"file with another name",
         [this] {
             writeFile(onVolume("shared"), "shared data");
             EXPECT_EQ(link(onVolume("shared").c_str(), onVolume("canary-name").c_str()), 0);
             return QStringList{"-sv", q(onVolume("shared"))};
         },
         false, 1, "not shredded: other names exist",
         [this] {
             EXPECT_EQ(readFile(onVolume("shared")), "shared data");
             EXPECT_EQ(readFile(onVolume("canary-name")), "shared data");
         }},
        {"link to the canary",
         [this] {
             EXPECT_EQ(symlink(dir.path("vol/canary/c").c_str(), onVolume("link").c_str()), 0);
             return QStringList{"-sv", q(onVolume("link"))};
         },
         false, 0, "a link: removed the link, its target untouched",
         [this] { EXPECT_FALSE(exists(onVolume("link"))); }},
        {"file gone at its turn",
         [this] {
             writeFile(onVolume("brief"), "data");
             const QString in = inOption(onVolume("brief"));
             unlink(onVolume("brief").c_str());
             // Even with -f, a path whose --in identity was taken and which then vanished gives 1,
             // unlike the plain missing path in the exit-status test.
             return QStringList{"-fsvrz", in, q(onVolume("brief"))};
         },
         false, 1, "gone before its turn", [] {}},
        {"file replaced after it was chosen",
         [this] {
             writeFile(onVolume("chosen"), "first");
             const QString in = inOption(onVolume("chosen"));
             EXPECT_EQ(rename(onVolume("chosen").c_str(), onVolume("moved").c_str()), 0);
             writeFile(onVolume("chosen"), "someone else's");
             return QStringList{"-s", in, q(onVolume("chosen"))};
         },
         false, 1, "changed since it was chosen",
         [this] {
             EXPECT_EQ(readFile(onVolume("chosen")), "someone else's");
             EXPECT_EQ(readFile(onVolume("moved")), "first");
         }},
    };
    const StagedTool staged("srm");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case that needs the copy staged for uid 65534 is skipped, with the reason printed,
        // when that copy could not be made ready.
        if (c.nobody && !staged.ready()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << staged.refusal() << "\n";
            continue;
        }
        const QStringList args = c.setUp();
        const Result result = srm(args, {}, c.nobody ? &staged : nullptr);
        EXPECT_EQ(result.status, c.status) << result.errors.toStdString();
        // An empty said matches any output.
        EXPECT_TRUE(result.errors.contains(c.said)) << result.errors.toStdString();
        c.check();
    }
}

// The tool is stopped after pass 2 of 35 has begun. The file must keep mode 0444 and its immutable
// flag, whatever the tool changed in order to write it.
TEST_F(SrmOnExt4, AStoppedEraseLeavesTheModeAndTheImmutableMarkAsTheyWere)
{
    const std::string file = onVolume("big");
    writeFile(file, std::string(16 << 20, 'd'), 0444);
    ASSERT_TRUE(setImmutable(file, true));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(platform::Bundle::toolPath("srm"), {"-v", q(file)}); // 35 passes
    ASSERT_TRUE(waitFor([&process] {
        process.waitForReadyRead(10);
        return process.peek(4096).contains("pass 2/35");
    }));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(exists(file));
    EXPECT_EQ(modeOf(file), mode_t(0444));
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    EXPECT_EQ(ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
    close(fd);
    EXPECT_TRUE(flags & FS_IMMUTABLE_FL);
    // Clearing the flag lets the temporary tree remove the file.
    setImmutable(file, false);
}

// The identity is taken first; then tmpfs is mounted over docs and holds its own report. The tool
// must refuse the covered path and leave the tmpfs file alone. Once the mount goes, the original
// is still there and the same identity shreds it.
TEST_F(SrmOnExt4, AFileSystemMountedOverItsFolderAfterTheChoiceIsLeftAlone)
{
    ASSERT_EQ(mkdir(onVolume("docs").c_str(), 0755), 0);
    writeFile(onVolume("docs/report"), "the chosen one");
    const QString in = inOption(onVolume("docs/report"));
    {
        const TempMount over = TempMount::tmpfs(onVolume("docs"));
        ASSERT_TRUE(over.mounted()) << over.refusal();
        writeFile(onVolume("docs/report"), "on the new mount");
        const Result result = srm({"-s", in, "--", q(onVolume("docs/report"))});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.errors.contains("changed since it was chosen")) << result.errors.toStdString();
        EXPECT_EQ(readFile(onVolume("docs/report")), "on the new mount");
    }
    EXPECT_EQ(readFile(onVolume("docs/report")), "the chosen one") << "untouched underneath";
    // Once nothing covers it, the same choice is shredded.
    EXPECT_EQ(srm({"-s", in, "--", q(onVolume("docs/report"))}).status, 0);
    EXPECT_FALSE(exists(onVolume("docs/report")));
}

namespace {

// Runs the erase tool with `args`, held at each of its pauses (it has just ended a pass) for
// `atPause` with the pause's index and the tool's process id.
Result srmPaused(const QStringList &args, const std::function<void(int index)> &atPause)
{
    // The pause is set up before start, so the tool inherits its environment variable. Each poll
    // handles at most one pause, numbers it from 0, and resumes the tool after atPause returns.
    EraseToolPause pause;
    QProcess process;
    process.start(platform::Bundle::toolPath("srm"), args);
    EXPECT_TRUE(process.waitForStarted());
    int index = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            if (pause.reached()) {
                atPause(index++);
                pause.resume();
            }
            return process.state() == QProcess::NotRunning;
        },
        20000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Writes `data` at `at` of the file and puts it on the disk.
void writeAt(const std::string &path, const std::string &data, off_t at)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(pwrite(fd, data.data(), data.size(), at), ssize_t(data.size()));
    ASSERT_EQ(fsync(fd), 0);
    close(fd);
}

// false also when the file cannot be opened or its flags cannot be read.
bool isImmutable(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    const bool got = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (fd >= 0)
        close(fd);
    return got && (flags & FS_IMMUTABLE_FL);
}

} // namespace

// Read back from the volume's raw image: data that reached the file while the tool ran is
// overwritten before the file goes, however it came (each case writes it at the last pause,
// just before the removal, where nothing else would cover it).
TEST_F(SrmOnExt4, DataWrittenDuringTheRunIsGoneFromTheDiskAfterTheShred)
{
    // appended: 160 KiB at the end of a 100 KiB file, which grows it. Hole: 64 KiB at 256 KiB,
    // inside a hole from 64 KiB to 1 MiB of a 2 MiB file. In place: 64 KiB at 64 KiB of a 200 KiB
    // file.
    const struct Case {
        const char *name;
        off_t size; // of the file, all data but a hole from 64 KiB to 1 MiB when sparse
        bool sparse;
        off_t at;    // where the late data goes
        size_t late; // how much of it
    } cases[] = {
        {"appended", 100 << 10, false, 100 << 10, 160 << 10},
        {"written into a hole", 2 << 20, true, 256 << 10, 64 << 10},
        {"written in place", 200 << 10, false, 64 << 10, 64 << 10},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = onVolume("late" + std::to_string(number));
        // The token holds the pid and the case number, so a find in the image can only come from
        // this case's own write.
        const std::string token = "late secret " + std::to_string(getpid()) + "/" + std::to_string(number++) + ";";
        std::string late;
        while (late.size() < c.late)
            late += token;
        late.resize(c.late);
        writeFile(file, std::string(size_t(c.size), 'x'));
        if (c.sparse) {
            const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
            // The hole starts at 64 KiB and is 1 MiB minus 64 KiB = 960 KiB long, so it ends at 1
            // MiB, and the size is kept.
            EXPECT_EQ(fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 64 << 10, (1 << 20) - (64 << 10)), 0);
            close(fd);
        }
        const Result result = srmPaused({"-svz", q(file)}, [&](int index) {
            // With -svz, pass 1 is random and pass 2 is zero, so the pause with index 1 comes
            // after the last pass, just before the removal.
            if (index != 1) // after the zero pass, the last one
                return;
            struct stat before {};
            ASSERT_EQ(stat(file.c_str(), &before), 0);
            // Data written in place shows only by its change time: written until that moves.
            for (int tries = 0; tries < 200; ++tries) {
                writeAt(file, late, c.at);
                struct stat after {};
                ASSERT_EQ(stat(file.c_str(), &after), 0);
                // The loop writes at most 200 times, 1 ms apart, until the change time moves.
                if (after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
                    break;
                usleep(1000);
            }
            EXPECT_TRUE(inImage(token)) << "the late data is on the volume";
        });
        EXPECT_EQ(result.status, 0) << result.errors.toStdString();
        // The tool must notice the change after pass 2, overwrite again, and still remove the file
        // with status 0.
        EXPECT_TRUE(result.errors.contains("changed during pass 2")) << result.errors.toStdString();
        EXPECT_FALSE(exists(file));
        EXPECT_FALSE(inImage(token)) << "the late data is gone from the disk";
    }
}

// A file the tool cannot outrun is kept, as protected as it was found.
TEST_F(SrmOnExt4, AFileThatKeepsChangingOrGetsAnotherNameIsKeptAsItWasFound)
{
    // A write at every pause, at 100 + 4 x index KiB (first past the 100 KiB end, then 104 KiB),
    // or a second hard link made after the first pass or just before the removal. Each must end
    // with status 1 and the file kept, still 0444 and immutable.
    const struct Case {
        const char *name;
        std::function<void(const std::string &file, int index)> atPause;
        const char *said;
    } cases[] = {
        {"written at every pause",
         [](const std::string &file, int index) {
             writeAt(file, std::string(4096, 'n'), off_t(100 + 4 * index) << 10);
         },
         "changed while shredding"},
        {"a name made after the first pass",
         [this](const std::string &file, int index) {
             if (index == 0) {
                 EXPECT_EQ(link(file.c_str(), onVolume("second-name").c_str()), 0);
             }
         },
         "another name appeared while shredding"},
        {"a name made just before the removal",
         [this](const std::string &file, int index) {
             if (index == 1) {
                 EXPECT_EQ(link(file.c_str(), onVolume("second-name").c_str()), 0);
             }
         },
         "another name appeared while shredding"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = onVolume("watched");
        writeFile(file, std::string(100 << 10, 'w'), 0444);
        ASSERT_TRUE(setImmutable(file, true));
        const Result result = srmPaused({"-svz", q(file)}, [&](int index) { c.atPause(file, index); });
        EXPECT_EQ(result.status, 1) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(c.said)) << result.errors.toStdString();
        EXPECT_TRUE(exists(file));
        EXPECT_EQ(modeOf(file), mode_t(0444));
        EXPECT_TRUE(isImmutable(file));
        // The flag is cleared and both names are unlinked so the next case starts fresh. In the
        // write case second-name never existed, and that unlink simply fails.
        setImmutable(file, false);
        unlink(file.c_str());
        unlink(onVolume("second-name").c_str());
    }
}
