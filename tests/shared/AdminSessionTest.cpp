/*
 * Tests how an AdminSession removes paths, from plain removal through an elevated helper and back.
 * The fixture puts a FakeElevation into the platform services, which counts prompts and can
 * refuse. Each test either writes a bash fake helper for that fake to start, or lets the real
 * helper run on hostile trees. Checks combine the removal's result, whether the path still exists,
 * the prompt count and the fake helper's log. Files made immutable with chattr are recorded so the
 * fixture can clear the flag again before the temporary tree is deleted.
 */
#include "shared/AdminSession.h"

#include "platform/Elevation.h"
#include "support/Doubles.h"
#include "support/HostileTree.h"
#include "support/Nobody.h"
#include "support/TempTree.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace {

// Uses lstat, so a dangling symlink still counts as existing and a link is never followed to its
// target.
bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool setImmutable(const std::string &path, bool on)
{
    // QProcess::execute returns -2 when chattr cannot start and -1 when it crashes, so only a real
    // exit status of 0 counts as success.
    return QProcess::execute(QStringLiteral("chattr"), {on ? "+i" : "-i", QString::fromStdString(path)}) == 0;
}

class Removal : public ::testing::Test {
protected:
    Removal()
    {
        // Runs after every member is built, so the fake replaces whatever elevation the services
        // held before any test uses the session.
        platform::services().elevation = elevation;
        auth.setTimeouts(10000, 10000);
    }
    ~Removal() override
    {
        // The destructor body runs before the members are destroyed, so the tree still exists
        // here. Paths a test already removed just make chattr fail, and that result is ignored.
        for (const std::string &path : immutable)
            setImmutable(path, false);
    }

    // A fake helper: "remove" clears the immutable flag and removes, "leave" answers 0 and
    // removes nothing, "die" ends with status 3 at the first path. Each path is logged.
    void fakeHelper(const std::string &mode, double readyDelay = 0)
    {
        // The script prints "ready" after sleeping readyDelay seconds. Each request is four
        // NUL-terminated fields, and only the third, the path, is logged and acted on. Any mode
        // other than leave or die takes the removing branch, and rm -rf on a missing path still
        // answers 0.
        const std::string script =
            "#!/bin/bash\nsleep " + std::to_string(readyDelay)
            + "\necho ready\n"
              "while IFS= read -r -d '' root && IFS= read -r -d '' identity && IFS= read -r -d '' p"
              " && IFS= read -r -d '' expected; do\n  printf '%s\\n' \"$p\" >> '"
            + helperLog + "'\n  case " + mode
            + " in\n"
              "    leave) echo 0 ;;\n    die) exit 3 ;;\n"
              "    *) chattr -i -- \"$p\" 2>/dev/null; rm -rf -- \"$p\" && echo 0 || echo 1 ;;\n  esac\ndone\n";
        // The file always has the same name, so a second call replaces the script that later
        // helper starts will run.
        const std::string path = tree.file("fake-helper", script);
        chmod(path.c_str(), 0755);
        elevation->helper = QString::fromStdString(path);
    }

    // A file that plain removal cannot remove, even as root.
    std::string lockedFile(const std::string &name)
    {
        const std::string path = tree.file(name, "locked");
        // Fails without root or on a file system without the immutable attribute; the empty result
        // lets the test skip.
        if (!setImmutable(path, true))
            return {};
        immutable.push_back(path);
        return path;
    }

    // Opens a new root over the temporary tree on every call.
    platform::RemovalRoot root() const { return *platform::RemovalRoot::open(tree.root()); }

    QStringList helperCalls() const
    {
        QFile file(QString::fromStdString(helperLog));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // A missing log means the helper was never asked. SkipEmptyParts drops the part after the
        // last newline, so two requests give exactly two entries.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    ServicesScope scope;
    std::shared_ptr<FakeElevation> elevation = std::make_shared<FakeElevation>();
    TempTree tree;
    // Declared after tree because its initializer calls tree.path.
    std::string helperLog = tree.path("helper.log");
    std::vector<std::string> immutable;
    AdminSession auth;
};

} // namespace

TEST_F(Removal, PlainRemovalNeedsNoPrompt)
{
    fakeHelper("remove");
    const std::string file = tree.file("mine.txt", "x");
    tree.file("folder/read-only/inner", "y");
    // Mode 0555 means removing inner first needs write permission on its parent, which this user
    // owns.
    chmod(tree.path("folder/read-only").c_str(), 0555);

    const auto removesAllWithoutAsking = [&] {
        return auth.tryRemovePath(root(), file) && auth.tryRemovePath(root(), tree.path("folder"))
               && auth.tryRemovePath(root(), tree.path("never-there")) && // already gone counts as removed
               !exists(file) && !exists(tree.path("folder")) && elevation->prompts == 0 && helperCalls().isEmpty();
    };
    // Root ignores permission bits, so the check runs in a child process that drops to nobody.
    // _Exit leaves the child without running destructors that would clean up the parent's tree.
    if (runningAsRoot())
        EXPECT_EXIT(
            {
                becomeNobody(tree.root());
                std::_Exit(removesAllWithoutAsking() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "as uid 65534, for whom the read-only folder binds";
    else
        EXPECT_TRUE(removesAllWithoutAsking());
}

TEST_F(Removal, OnePromptForTwoPrivilegedItems)
{
    fakeHelper("remove");
    const std::string first = lockedFile("system-owned-1");
    const std::string second = lockedFile("system-owned-2");
    if (first.empty() || second.empty())
        GTEST_SKIP() << "chattr +i is not available here";

    // Plain removal fails on the immutable file, so this call prompts, and the right it gets is
    // kept for the second path.
    EXPECT_TRUE(auth.tryRemovePath(root(), first));
    EXPECT_TRUE(auth.isValidAuth());
    EXPECT_TRUE(auth.tryRemovePath(root(), second));
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    EXPECT_EQ(elevation->prompts, 1);
    EXPECT_EQ(helperCalls(), (QStringList{QString::fromStdString(first), QString::fromStdString(second)}));
}

TEST_F(Removal, ARefusalIsNotRememberedAndAGrantIsKept)
{
    fakeHelper("remove");
    const std::string file = tree.file("needs-the-right", "x");
    elevation->refuse = true;
    EXPECT_FALSE(auth.removeWithRight(root(), file));
    EXPECT_FALSE(auth.removeWithRight(root(), file));
    // Refusals are not cached: two refused calls give two prompts and two log lines matching the
    // pattern.
    EXPECT_EQ(elevation->prompts, 2) << "each item after a refusal asks again";
    const QRegularExpression refused("^Copy Rights failed: 1: the administrator right was refused");
    EXPECT_EQ(scope.log->lines().filter(refused).size(), 2);
    EXPECT_TRUE(exists(file));

    elevation->refuse = false;
    EXPECT_TRUE(auth.removeWithRight(root(), file));
    EXPECT_TRUE(auth.removeWithRight(root(), tree.file("another", "y")));
    // After the grant the count is 3, which is two refusals plus one grant; the next item reuses
    // that grant.
    EXPECT_EQ(elevation->prompts, 3);

    EXPECT_TRUE(auth.freeAuthorization());
    EXPECT_FALSE(auth.isValidAuth());
    EXPECT_TRUE(auth.removeWithRight(root(), tree.file("after-free", "z")));
    // Freeing the right forces a new prompt, which makes the count 4.
    EXPECT_EQ(elevation->prompts, 4);
}

TEST_F(Removal, TwoThreadsNeedingTheRightShareOnePrompt)
{
    // The 0.3 s delay before "ready" keeps the first grant pending while the second thread
    // arrives. That thread has to wait for it instead of prompting, so the count stays at 1.
    fakeHelper("remove", 0.3);
    const std::string a = tree.file("a", "x");
    const std::string b = tree.file("b", "y");
    std::atomic<bool> resultA{false}, resultB{false};
    std::thread first([&] { resultA = auth.removeWithRight(root(), a); });
    std::thread second([&] { resultB = auth.removeWithRight(root(), b); });
    first.join();
    second.join();
    EXPECT_TRUE(resultA);
    EXPECT_TRUE(resultB);
    EXPECT_EQ(elevation->prompts, 1);
}

TEST_F(Removal, SuccessIsTheAnswerAndThePathBeingGone)
{
    const std::string file = tree.file("stays", "x");
    fakeHelper("leave");
    EXPECT_FALSE(auth.removeWithRight(root(), file)) << "the helper said yes but the path is still there";
    EXPECT_TRUE(exists(file));

    fakeHelper("die");
    auth.freeAuthorization();
    // This is the second prompt, and the helper now exits with status 3 on the first path.
    EXPECT_FALSE(auth.removeWithRight(root(), file)) << "the helper ended without an answer";
    EXPECT_FALSE(auth.isValidAuth()) << "the right went with the helper";
    // Succeeds without a prompt because the path is already gone. The final count of 3 shows that:
    // leave, die, then the last remove.
    EXPECT_TRUE(auth.removeWithRight(root(), tree.path("never-there")));
    fakeHelper("remove");
    EXPECT_TRUE(auth.removeWithRight(root(), file));
    EXPECT_EQ(elevation->prompts, 3);
}

TEST_F(Removal, AsAdministratorRemovesDirectly)
{
    // No fake helper is set up, so success here can only come from direct removal.
    elevation->administrator = true;
    const std::string file = tree.file("root-owned", "x");
    EXPECT_TRUE(auth.removeWithRight(root(), file));
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(elevation->prompts, 0);
}

// The real helper program, started without pkexec, on the hostile cases of the removal core.
TEST_F(Removal, RealHelperHoldsOnHostileTreesThroughItsPipe)
{
    // A 600-level chain under a limit of 256 descriptors cannot hold one open descriptor per
    // level.
    elevation->descriptorLimit = 256;
    Canary canary(tree.path("canary"));
    const std::string scan = tree.folder("scan");
    tree.file("scan/victim/data/file", "x");
    tree.file("scan/victim/\xff-not-utf8", "x");
    tree.link("scan/victim/data/to-outside", canary.path());
    tree.link("scan/victim/to-outside-file", canary.path() + "/precious.txt");
    tree.link("scan/linked-parent", canary.path());
    tree.file("scan/swapped/inner/notes", "scan copy");
    ASSERT_TRUE(makeChain(tree.folder("scan/chain"), 600));
    const std::string name(200, 'n');
    ASSERT_TRUE(makeChain(tree.folder("scan/long"), 25, name, "file"));
    // 25 components of 201 bytes each make the path over 5000 bytes, which is beyond Linux's
    // 4096-byte PATH_MAX.
    std::string longFile = scan + "/long";
    for (int i = 0; i < 25; ++i)
        longFile += "/" + name;
    longFile += "/file";
    // The root is opened before inner is swapped for a link into the canary, so it holds the tree
    // as scanned.
    const platform::RemovalRoot scanRoot = *platform::RemovalRoot::open(scan);
    std::filesystem::rename(scan + "/swapped/inner", scan + "/swapped/old-inner");
    tree.link("scan/swapped/inner", canary.path() + "/inner");
    tree.folder("scan/mounted/at");
    // Yields null where bind mounts are refused, and the mounted case is then left out.
    auto mounted = ScopedMount::bind(canary.path(), scan + "/mounted/at");

    struct Case {
        std::string item;
        bool removed;
    };
    std::vector<Case> cases = {
        {scan + "/victim", true},
        {scan + "/linked-parent/precious.txt", false}, // a link among the parents
        {scan + "/linked-parent", true},               // a link itself goes as a link
        {scan + "/swapped/inner/notes", false},        // a parent swapped for a link after the scan
        {scan + "/chain", true},                       // deep, under a small descriptor limit
        {longFile, true},                              // beyond the path limit, reported removed
        {scan + "/never-there", true},
    };
    const bool mountable = mounted != nullptr;
    if (mountable)
        cases.push_back({scan + "/mounted", false});
    for (const Case &c : cases)
        EXPECT_EQ(auth.removeWithRight(scanRoot, c.item), c.removed) << c.item.substr(0, 200);
    EXPECT_TRUE(exists(scan + "/swapped/old-inner/notes"));
    // Unmounts before checking that the canary is unchanged.
    mounted.reset();
    EXPECT_TRUE(canary.unchanged());

    // The root swapped for a link to the canary between the scan and the removal.
    tree.file("scan2/precious.txt", "scan copy");
    const platform::RemovalRoot swappedRoot = *platform::RemovalRoot::open(tree.path("scan2"));
    // The opened root's directory is moved away and a link to the canary put in its place.
    std::filesystem::rename(tree.path("scan2"), tree.path("scan2-moved"));
    tree.link("scan2", canary.path());
    EXPECT_FALSE(auth.removeWithRight(swappedRoot, tree.path("scan2/precious.txt")));
    EXPECT_TRUE(canary.unchanged());
    // One prompt covered every request in this test.
    EXPECT_EQ(elevation->prompts, 1);
    // Skips only after all other checks ran, so the missing mount case is reported as skipped.
    if (!mountable)
        GTEST_SKIP() << "bind mounts are refused here; the other cases passed";
}

// A stop reaches a removal the helper runs, as a cancel on its pipe: 100,000 entries end within a
// second of it, what was not removed stays, and the helper answers the next request. A cancel
// that comes after the answer changes nothing.
TEST_F(Removal, RealHelperStopsWithinASecondWhenCancelledThroughItsPipe)
{
    Canary canary(tree.path("canary"));
    const std::string scan = tree.folder("scan");
    // 200000 inodes leave room for 100 folders of 1000 entries each, plus the folders themselves.
    const auto memory = ScopedMount::tmpfs(scan, "size=64m,nr_inodes=200000");
    ASSERT_TRUE(makeWideTree(tree.folder("scan/big"), 100, 1000));
    const platform::RemovalRoot scanRoot = *platform::RemovalRoot::open(scan);
    // Getting the right first keeps the prompt out of the timed stop.
    ASSERT_TRUE(auth.allocAuthorization());

    std::atomic<bool> stop{false};
    bool removed = true;
    std::thread removal(
        [&] { removed = auth.removeWithRight(scanRoot, scan + "/big", {}, [&] { return stop.load(); }); });
    // Once the helper took its first folder away: a folder's link count is 2 and one for each folder in it.
    const auto folders = [&] {
        struct stat st {};
        // For example, big starts with 102 links, giving 100; the count falls to 99 once the
        // helper has taken one folder away.
        return lstat((scan + "/big").c_str(), &st) == 0 ? st.st_nlink - 2 : 0;
    };
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits at most 10 seconds for the removal to begin.
    while (folders() == 100 && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto stopped = std::chrono::steady_clock::now();
    stop = true;
    removal.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1));
    EXPECT_FALSE(removed);
    // More than 50000 of the 100,000 entries must remain, so the stop came early.
    EXPECT_GT(countEntries(scan + "/big"), 50000u) << "the rest is kept";

    // Stopped as soon as the request is out: the cancel reaches the helper after its answer, or
    // stops it at the start.
    tree.file("scan/small", "x");
    int asked = 0;
    // The predicate is false on its first call and true on every later one, so the cancel follows
    // the request at once. Either result is allowed here, so it is not checked.
    auth.removeWithRight(scanRoot, scan + "/small", {}, [&asked] { return ++asked > 1; });
    // If a stale answer were left in the pipe, this request would read it instead of its own.
    EXPECT_TRUE(auth.removeWithRight(scanRoot, scan + "/big")) << "the pipe is still in step";
    EXPECT_FALSE(exists(scan + "/big"));
    EXPECT_TRUE(canary.unchanged());
    EXPECT_EQ(elevation->prompts, 1);
}

// The helper is told who the item was, birth time and generation included, and keeps one that is
// not who was seen.
TEST_F(Removal, RealHelperKeepsAnItemThatIsNotWhoWasSeen)
{
    tree.file("scan/cache/entry", "x");
    const std::string folder = tree.path("scan/cache");
    const platform::RemovalRoot scanRoot = *platform::RemovalRoot::open(tree.path("scan"));
    platform::Catalog::Entry entry;
    ASSERT_TRUE(platform::LinuxCatalog().stat(folder, entry));
    platform::ItemIdentity seen = platform::ItemIdentity::of(entry);
    // Adds the generation when the folder can be opened, because stat alone may not give it.
    if (const auto opened = platform::LinuxCatalog().open(folder))
        seen.generation = opened->generation();
    if (!seen.born && !seen.generation)
        GTEST_SKIP() << "this file system keeps neither birth times nor generations";

    platform::ItemIdentity other = seen;
    // Exactly one field is changed by one, either the birth time or else the generation.
    if (other.born)
        *other.born += 1;
    else
        *other.generation += 1;
    EXPECT_FALSE(auth.removeWithRight(scanRoot, folder, other));
    EXPECT_TRUE(exists(folder + "/entry"));
    // A new entry does not change the folder's identity, so the matching identity still removes
    // it.
    tree.file("scan/cache/new", "y"); // what a folder holds may change
    EXPECT_TRUE(auth.removeWithRight(scanRoot, folder, seen));
    EXPECT_FALSE(exists(folder));
}
