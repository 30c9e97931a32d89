/*
 * Checks how QvAuthorization removes paths. synFastRemovePath removes a path plainly when it can.
 * removeWithRight goes through a helper program that needs a right granted by a prompt, unless the
 * elevation double reports an administrator. The Removal fixture installs a FakeElevation in the
 * services; it counts prompts, can refuse, can report administrator rights and names the helper to
 * start. fakeHelper writes a bash helper that logs each path it receives to helperLog, so tests
 * can count prompts and see which paths reached it. lockedFile makes immutable files with chattr,
 * and the destructor clears the flag again.
 */
#include "Public/QvAuthorization.h"

#include "platform/Elevation.h"
#include "support/Doubles.h"
#include "support/Nobody.h"
#include "support/TempTree.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace {

// lstat does not follow links, so a link counts as existing even when its target is gone.
bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// True only when chattr exits with status 0; a failing or missing chattr reads as false.
bool setImmutable(const std::string &path, bool on)
{
    return QProcess::execute(QStringLiteral("chattr"), {on ? "+i" : "-i", QString::fromStdString(path)}) == 0;
}

class Removal : public ::testing::Test {
protected:
    Removal()
    {
        // The fake elevation reaches the code under test through the services set here.
        platform::services().elevation = elevation;
        auth.setTimeouts(10000, 10000);
    }
    ~Removal() override
    {
        // The destructor body runs before the members are destroyed, so the flags are cleared
        // before the temporary tree is deleted; an immutable file cannot be deleted.
        for (const std::string &path : immutable)
            setImmutable(path, false);
    }

    // A fake helper: "remove" clears the immutable flag and removes, "leave" answers 0 and
    // removes nothing, "die" ends with status 3 at the first path. Each path is logged.
    void fakeHelper(const std::string &mode, double readyDelay = 0)
    {
        // The sleep before "ready" lets a test delay the helper's start. read -d '' splits the
        // input at NUL bytes, so each path arrives whole. "die" exits with status 3 after logging
        // the first path.
        const std::string script = "#!/bin/bash\nsleep " + std::to_string(readyDelay) + "\necho ready\n"
            "while IFS= read -r -d '' p; do\n  printf '%s\\n' \"$p\" >> '" + helperLog + "'\n  case " + mode + " in\n"
            "    leave) echo 0 ;;\n    die) exit 3 ;;\n"
            "    *) chattr -i -- \"$p\" 2>/dev/null; rm -rf -- \"$p\" && echo 0 || echo 1 ;;\n  esac\ndone\n";
        const std::string path = tree.file("fake-helper", script);
        chmod(path.c_str(), 0755);
        // Later helper starts run this script; calling fakeHelper again replaces it.
        elevation->helper = QString::fromStdString(path);
    }

    // A file that plain removal cannot remove, even as root.
    std::string lockedFile(const std::string &name)
    {
        const std::string path = tree.file(name, "locked");
        // Returns an empty path when chattr fails, which tests take as a reason to skip.
        if (!setImmutable(path, true))
            return {};
        immutable.push_back(path);
        return path;
    }

    QStringList helperCalls() const
    {
        QFile file(QString::fromStdString(helperLog));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Gives one entry per path sent to the helper, in the order received; a missing log means
        // the helper was never called.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    ServicesScope scope;
    std::shared_ptr<FakeElevation> elevation = std::make_shared<FakeElevation>();
    TempTree tree;
    // Initialised from tree, which is declared above it.
    std::string helperLog = tree.path("helper.log");
    std::vector<std::string> immutable;
    QvAuthorization auth;
};

} // namespace

// A file, a folder holding a read-only subfolder and a missing path are all removed with no prompt
// and no helper call. Permission bits do not bind root, so as root the check runs in a death-test
// child that first drops to nobody, and std::_Exit passes the result out as the exit code.
TEST_F(Removal, PlainRemovalNeedsNoPrompt)
{
    fakeHelper("remove");
    const std::string file = tree.file("mine.txt", "x");
    tree.file("folder/read-only/inner", "y");
    chmod(tree.path("folder/read-only").c_str(), 0555);

    const auto removesAllWithoutAsking = [&] {
        return auth.synFastRemovePath(file) && auth.synFastRemovePath(tree.path("folder")) &&
               auth.synFastRemovePath(tree.path("never-there")) && // already gone counts as removed
               !exists(file) && !exists(tree.path("folder")) && elevation->prompts == 0 && helperCalls().isEmpty();
    };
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

// Both immutable files need the helper. The right granted at the first prompt stays valid for the
// second removal, and the log shows both paths in order.
TEST_F(Removal, OnePromptForTwoPrivilegedItems)
{
    fakeHelper("remove");
    const std::string first = lockedFile("system-owned-1");
    const std::string second = lockedFile("system-owned-2");
    if (first.empty() || second.empty())
        GTEST_SKIP() << "chattr +i is not available here";

    EXPECT_TRUE(auth.synFastRemovePath(first));
    EXPECT_TRUE(auth.isValidAuth());
    EXPECT_TRUE(auth.synFastRemovePath(second));
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    EXPECT_EQ(elevation->prompts, 1);
    EXPECT_EQ(helperCalls(), (QStringList{QString::fromStdString(first), QString::fromStdString(second)}));
}

// A refusal prompts again on every item and logs "Copy Rights failed: 1". After a grant, removals
// stop prompting until freeAuthorization drops the right; then the next removal prompts, taking
// the count to 2, 3, then 4.
TEST_F(Removal, ARefusalIsNotRememberedAndAGrantIsKept)
{
    fakeHelper("remove");
    const std::string file = tree.file("needs-the-right", "x");
    elevation->refuse = true;
    EXPECT_FALSE(auth.removeWithRight(file));
    EXPECT_FALSE(auth.removeWithRight(file));
    EXPECT_EQ(elevation->prompts, 2) << "each item after a refusal asks again";
    EXPECT_TRUE(scope.log->lines().contains(QStringLiteral("Copy Rights failed: 1")));
    EXPECT_TRUE(exists(file));

    elevation->refuse = false;
    EXPECT_TRUE(auth.removeWithRight(file));
    EXPECT_TRUE(auth.removeWithRight(tree.file("another", "y")));
    EXPECT_EQ(elevation->prompts, 3);

    EXPECT_TRUE(auth.freeAuthorization());
    EXPECT_FALSE(auth.isValidAuth());
    EXPECT_TRUE(auth.removeWithRight(tree.file("after-free", "z")));
    EXPECT_EQ(elevation->prompts, 4);
}

// The helper waits 0.3 s before it is ready, so both threads ask for the right while the first
// request is still under way; they must share one prompt.
TEST_F(Removal, TwoThreadsNeedingTheRightShareOnePrompt)
{
    fakeHelper("remove", 0.3);
    const std::string a = tree.file("a", "x");
    const std::string b = tree.file("b", "y");
    std::atomic<bool> resultA{false}, resultB{false};
    std::thread first([&] { resultA = auth.removeWithRight(a); });
    std::thread second([&] { resultB = auth.removeWithRight(b); });
    first.join();
    second.join();
    EXPECT_TRUE(resultA);
    EXPECT_TRUE(resultB);
    EXPECT_EQ(elevation->prompts, 1);
}

// removeWithRight succeeds only when the helper answers 0 and the path is gone afterwards. When
// the helper dies, the right ends with it.
TEST_F(Removal, SuccessIsTheAnswerAndThePathBeingGone)
{
    const std::string file = tree.file("stays", "x");
    fakeHelper("leave");
    EXPECT_FALSE(auth.removeWithRight(file)) << "the helper said yes but the path is still there";
    EXPECT_TRUE(exists(file));

    fakeHelper("die");
    // Dropping the right means the next removal prompts and starts the helper again, which now
    // runs the "die" script.
    auth.freeAuthorization();
    EXPECT_FALSE(auth.removeWithRight(file)) << "the helper ended without an answer";
    EXPECT_FALSE(auth.isValidAuth()) << "the right went with the helper";
    EXPECT_TRUE(auth.removeWithRight(tree.path("never-there")));
    fakeHelper("remove");
    EXPECT_TRUE(auth.removeWithRight(file));
    EXPECT_EQ(elevation->prompts, 3);
}

// With administrator set, no helper is written and no prompt is made, yet the file goes.
TEST_F(Removal, AsAdministratorRemovesDirectly)
{
    elevation->administrator = true;
    const std::string file = tree.file("root-owned", "x");
    EXPECT_TRUE(auth.removeWithRight(file));
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(elevation->prompts, 0);
}

// Without fakeHelper, the configured helper is the real program. Links inside the removed tree are
// removed themselves, never followed, and the name that is not UTF-8 goes too. A path with a link
// among its parents is refused, while a link as the last component is removed. All three calls
// share one prompt.
TEST_F(Removal, RealHelperNeverFollowsALink)
{
    // The real helper program, started without pkexec.
    const std::string outside = tree.sizedFile("outside/keep-me", 10);
    tree.file("victim/data/file", "x");
    tree.file("victim/\xff-not-utf8", "x");
    tree.link("victim/data/to-outside", tree.path("outside"));
    tree.link("victim/to-outside-file", outside);
    const std::string linkedParent = tree.link("linked-parent", tree.path("outside"));

    EXPECT_TRUE(auth.removeWithRight(tree.path("victim")));
    EXPECT_FALSE(exists(tree.path("victim")));
    EXPECT_TRUE(exists(outside));

    EXPECT_FALSE(auth.removeWithRight(linkedParent + "/keep-me")) << "a link among the parents is refused";
    EXPECT_TRUE(exists(outside));

    EXPECT_TRUE(auth.removeWithRight(linkedParent)) << "a link itself is removed as a link";
    EXPECT_FALSE(exists(linkedParent));
    EXPECT_TRUE(exists(outside));
    EXPECT_EQ(elevation->prompts, 1);
}
