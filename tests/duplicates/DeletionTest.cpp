/*
 * Drives DuplicatePageModel from ticking to Delete over a small temporary tree, with removal faked
 * by default or done on real files. The tests check which paths go to the remover, which groups
 * and ticks are left, and what the failure sheets say. They also cover clicks while a deletion
 * runs and a model destroyed mid-deletion. Disk changes made between the search and Delete must
 * keep the ticked copy and leave a canary folder outside the tree untouched.
 */
#include "PageModelFixture.h"

#include "platform/Run.h"
#include "support/HostileTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A page model over fixture files: group "a.txt" of three copies and group "b.jpg" of two.
struct Review {
    ModelDeps d;
    TempTree tree;
    std::unique_ptr<DuplicatePageModel> model;
    // Counts askTickEveryCopy signals; each is answered yes at once, so ticking a group's last
    // copy goes through.
    int questions = 0;
    // One entry per notRemoved signal: sheets takes its title and details its detail, in the same
    // order.
    QStringList sheets;
    QStringList details;

    // With fakeRemoval false the model removes real files; the tests that check the disk pass
    // false.
    explicit Review(bool fakeRemoval = true) : model(std::make_unique<DuplicatePageModel>(d.deps(false, fakeRemoval)))
    {
        QObject::connect(model.get(), &DuplicatePageModel::askTickEveryCopy, [this](const TreeNodePtr &copy) {
            ++questions;
            model->confirmTickEveryCopy(copy);
        });
        QObject::connect(model.get(), &DuplicatePageModel::notRemoved, [this](const RemovalFailures &failures) {
            sheets.append(failures.title());
            details.append(failures.detail());
        });
        // Three 500-byte a.txt copies in d0 to d2 and two 700-byte b.jpg copies in d0 and d1 give
        // exactly two groups.
        for (int i = 0; i < 3; ++i)
            tree.file("d" + std::to_string(i) + "/a.txt", std::string(500, 'a'));
        for (int i = 0; i < 2; ++i)
            tree.file("d" + std::to_string(i) + "/b.jpg", std::string(700, 'b'));
        model->choose(tree.root());
        // EXPECT rather than ASSERT, since a constructor cannot return from the test; a timeout
        // still fails it.
        EXPECT_TRUE(d.waitFor([&] { return model->page() == DuplicatePageModel::Page::Review && model->isSettled(); }));
    }
    const TreeNode *copy(int groupRow, int row) const { return copyOf(*model, groupRow, row); }
    int copiesIn(int groupRow) const { return groupOf(*model, groupRow)->numberOfChildren(); }
    // A node's name holds its full path, which is why the tests pass it straight to
    // std::filesystem.
    std::string pathOf(const TreeNode *node) const { return node->nodeData().name; }
    void click(const TreeNode *node) { model->clickBox(node); }
    bool deleteTicked()
    {
        model->deleteTicked();
        // Waiting for isDeleting to turn true first keeps the second wait from passing before the
        // deletion has even started; false if either wait times out.
        return d.waitFor([&] { return model->isDeleting(); })
               && d.waitFor([&] { return !model->isDeleting() && model->isSettled(); });
    }
    // Segment 0 lists every group, and the others only some of them, such as 1 and 5 in the tests
    // below.
    int groupsIn(int segment) const { return model->trees().treeForSegment(segment)->numberOfChildren(); }
};

} // namespace

TEST(DuplicateDeletion, TwoOfThreeLeaveOneCopySoTheGroupGoes)
{
    Review r;
    ASSERT_EQ(r.groupsIn(0), 2);
    const std::string first = r.pathOf(r.copy(0, 0)), second = r.pathOf(r.copy(0, 1));
    r.click(r.copy(0, 0));
    r.click(r.copy(0, 1));
    // The a.txt group falls from three copies to one, and a single copy is no group, so only the
    // b.jpg group is left.
    ASSERT_TRUE(r.deleteTicked());
    // The remover gets the paths in the order they were ticked.
    EXPECT_EQ(r.d.remover.removed, (std::vector<std::string>{first, second}));
    EXPECT_EQ(r.groupsIn(0), 1);
    EXPECT_EQ(r.groupsIn(1), 0) << "gone from the Documents tree too";
    EXPECT_EQ(r.model->tree()->numberOfChildren(), 1);
    EXPECT_EQ(r.model->tickedCount(), 0u);
    EXPECT_FALSE(r.model->canDelete()) << "Delete follows the ticks";
    EXPECT_TRUE(r.sheets.isEmpty());
}

TEST(DuplicateDeletion, AGroupWithEveryCopyTickedGoesWithItsLast)
{
    Review r;
    r.model->selectSegment(5); // Pictures: the b.jpg group
    ASSERT_EQ(r.groupsIn(5), 1);
    r.click(r.copy(0, 0));
    // Ticking the second and last b.jpg copy is what raises the question; the first tick does not.
    r.click(r.copy(0, 1)); // asks, and the sheet says OK
    EXPECT_EQ(r.questions, 1);
    EXPECT_EQ(DuplicateSelection::tickedCopies(*groupOf(*r.model, 0)), 2);
    ASSERT_TRUE(r.deleteTicked());
    EXPECT_EQ(r.d.remover.removed.size(), 2u);
    EXPECT_EQ(r.groupsIn(5), 0);
    EXPECT_EQ(r.groupsIn(0), 1) << "gone from the All tree too";
}

TEST(DuplicateDeletion, OneFailureGivesOneSheetAndNoTicksAfterwards)
{
    Review r;
    r.model->tickAll(true); // every copy but each group's last: 2 + 1
    ASSERT_EQ(r.model->tickedCount(), 3u);
    const std::string refused = r.pathOf(r.copy(0, 0));
    // The remover fails this path, so two of the three ticked copies go and the third yields one
    // failure sheet.
    r.d.remover.refuse.insert(refused);
    ASSERT_TRUE(r.deleteTicked());
    EXPECT_EQ(r.d.remover.removed.size(), 2u);
    EXPECT_EQ(r.sheets, QStringList{"Some files that require admin access can't be removed!"});
    EXPECT_EQ(r.details, QStringList{QString::fromStdString(refused) + ": permission denied"});
    // Ticks are cleared even after a partial failure.
    EXPECT_EQ(r.model->tickedCount(), 0u);
    EXPECT_EQ(DuplicateSelection::tickedCopies(*groupOf(*r.model, 0)), 0);
    EXPECT_EQ(r.pathOf(r.copy(0, 0)), refused) << "the copy that was not removed stays";
}

TEST(DuplicateDeletion, TicksAreHeldWhileDeleting)
{
    Review r;
    r.click(r.copy(0, 0));
    // Holding keeps the worker inside its first removal, so the model stays in its deleting state
    // while the next clicks arrive.
    r.d.remover.hold = true;
    r.model->deleteTicked();
    ASSERT_TRUE(r.d.waitFor([&] { return r.d.remover.entered > 0; }));
    EXPECT_TRUE(r.model->isDeleting());
    EXPECT_FALSE(r.model->canDelete());
    r.click(r.copy(1, 0));
    r.model->deleteTicked();
    // The count is still the one tick made before Delete: the click and the second Delete made
    // meanwhile change nothing.
    EXPECT_EQ(r.model->tickedCount(), 1u) << "boxes take no clicks meanwhile";
    r.d.remover.hold = false;
    ASSERT_TRUE(r.d.waitFor([&] { return !r.model->isDeleting(); }));
    // Advancing the clock by the confirm delay makes sure a second deletion is not merely waiting
    // on a timer.
    r.d.clock->advance(DuplicatePageModel::kConfirmToDelete);
    EXPECT_EQ(r.d.remover.entered, 1) << "a second Delete asked meanwhile finds nothing ticked";
}

TEST(DuplicateDeletion, AModelDestroyedWhileItsWorkerWaitsEndsItAfterTheCopyInHand)
{
    Review r;
    r.click(r.copy(0, 0));
    r.click(r.copy(1, 0));
    r.d.remover.hold = true;
    r.model->deleteTicked();
    ASSERT_TRUE(r.d.waitFor([&] { return r.d.remover.entered > 0; }));

    // Two copies are ticked, but the worker is held inside the first.
    r.model.reset(); // returns at once: nobody waits for the worker
    r.d.remover.hold = false;
    // waitAll with a zero wait is polled until every background run has ended, for at most five
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([] { return platform::Run::waitAll(std::chrono::milliseconds(0)); }, 5000));
    // The worker thread wrote the remover's list, so it is read under the remover's mutex.
    std::lock_guard lock(r.d.remover.mutex);
    EXPECT_EQ(r.d.remover.removed.size(), 1u);
}

TEST(DuplicateDeletion, RemovesRealFiles)
{
    Review r(false);
    const std::string victim = r.pathOf(r.copy(1, 0)), kept = r.pathOf(r.copy(1, 1));
    // Group row 1 drops to a single copy, so the All segment goes from two groups to one.
    r.click(r.copy(1, 0));
    ASSERT_TRUE(r.deleteTicked());
    EXPECT_FALSE(std::filesystem::exists(victim));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(r.groupsIn(0), 1) << "one copy left is no group";
}

// What happens on the disk between the search and Delete must never cost the last copy nor
// anything outside the searched folder: the ticked copy is then kept and reported.
TEST(DuplicateDeletion, ACopyIsDeletedOnlyWhileItAndAKeptCopyAreStillWhatTheSearchSaw)
{
    // change runs after the tick and before Delete, and is given the ticked path, every other copy
    // of its group, and the canary folder outside the tree.
    struct Case {
        const char *what;
        std::function<void(Review &, const std::string &ticked, const std::vector<std::string> &kept,
                           const std::string &canary)>
            change;
    };
    const Case cases[] = {
        {"every kept copy gone",
         [](Review &, const std::string &, const std::vector<std::string> &kept, const std::string &) {
             for (const std::string &path : kept)
                 std::filesystem::remove(path);
         }},
        {"kept copy replaced by another file",
         [](Review &r, const std::string &, const std::vector<std::string> &kept, const std::string &) {
             for (const std::string &path : kept) { // same name and size, another file
                 // tree.file takes a path relative to the root, so the root and its separator are
                 // cut off; the rename then gives the kept path a new file.
                 r.tree.file(path.substr(r.tree.root().size() + 1) + ".new", std::string(500, 'a'));
                 std::filesystem::rename(path + ".new", path);
             }
         }},
        {"ticked copy changed",
         [](Review &r, const std::string &ticked, const std::vector<std::string> &, const std::string &) {
             // Different contents and a different size at the same path.
             r.tree.file(ticked.substr(r.tree.root().size() + 1), "changed since the search");
         }},
        {"ticked copy swapped for a link",
         [](Review &, const std::string &ticked, const std::vector<std::string> &, const std::string &canary) {
             std::filesystem::remove(ticked);
             // Removing the ticked path now could only reach the canary's file through the link.
             std::filesystem::create_symlink(canary + "/precious.txt", ticked);
         }},
        {"its folder swapped for a link",
         [](Review &, const std::string &ticked, const std::vector<std::string> &, const std::string &canary) {
             const std::filesystem::path folder = std::filesystem::path(ticked).parent_path();
             std::filesystem::rename(folder, folder.string() + "-moved");
             std::filesystem::create_directories(canary + "/inner");
             // The ticked copy's folder becomes a link into the canary, so removing by the old
             // path would land outside the tree.
             std::filesystem::create_symlink(canary + "/inner", folder);
         }},
        {"searched folder swapped for a link",
         [](Review &r, const std::string &, const std::vector<std::string> &, const std::string &canary) {
             std::filesystem::rename(r.tree.root(), r.tree.root() + "-moved");
             std::filesystem::create_symlink(canary, r.tree.root());
         }},
    };
    for (const Case &c : cases) {
        // Each case gets its own canary and its own tree, so no case sees another's changes.
        TempTree outside;
        Canary canary(outside.path("canary"));
        bool ticked = false;
        std::string path;
        {
            // The Review is scoped to this block, so its model is destroyed before the canary is
            // checked.
            Review r(false);
            std::vector<std::string> kept;
            path = r.pathOf(r.copy(0, 0));
            for (int row = 1; row < r.copiesIn(0); ++row)
                kept.push_back(r.pathOf(r.copy(0, row)));
            r.click(r.copy(0, 0));
            c.change(r, path, kept, canary.path());
            ASSERT_TRUE(r.deleteTicked()) << c.what;
            // One sheet with the general title, not the one about admin access.
            EXPECT_EQ(r.sheets, QStringList{"Some files were not removed."}) << c.what;
            ASSERT_EQ(r.details.size(), 1) << c.what;
            EXPECT_TRUE(r.details[0].startsWith(QString::fromStdString(path) + ": ")) << c.what;
            EXPECT_EQ(r.pathOf(r.copy(0, 0)), path) << "the copy stays listed: " << c.what;
            // Swapped folders go back, so the ticked copy is looked for where it really is.
            for (const std::string &folder : {r.tree.root(), std::filesystem::path(path).parent_path().string()})
                if (std::filesystem::is_symlink(folder)) {
                    // A link left in place of a folder is removed and the moved folder put back,
                    // so the path below resolves to the real ticked copy.
                    std::filesystem::remove(folder);
                    std::filesystem::rename(folder + "-moved", folder);
                }
            // symlink_status counts a link standing at the path as present, which is what the
            // link-swap case leaves there.
            ticked = std::filesystem::exists(std::filesystem::symlink_status(path));
        }
        EXPECT_TRUE(ticked) << "the ticked copy is still there: " << c.what;
        EXPECT_TRUE(canary.unchanged()) << c.what;
    }
}

namespace {

// Writes new bytes over a file where it is, the same length: its inode and size stay.
void rewriteInPlace(const std::string &path, bool keepModificationTime)
{
    struct stat before {};
    // The size recorded here is written back in full, so only the contents and the times change.
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // No O_TRUNC or O_CREAT: the same inode is opened and overwritten.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string bytes(size_t(before.st_size), 'z');
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    close(fd);
    if (keepModificationTime) { // only the change time tells it now
        // Access and modification times go back to their old values; the kernel still moves the
        // change time.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
}

std::string contentOf(const std::string &path)
{
    // Reads the whole file as raw bytes; a missing file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// A copy rewritten in place at the same size between Search and Delete keeps its inode and
// size: only the times the search recorded tell. Neither the old contents' last copy nor
// the new contents may be lost, and the sheet says which file stayed and why.
TEST(DuplicateDeletion, ACopyRewrittenInPlaceKeepsTheTickedCopyAndTheSheetSaysWhy)
{
    struct Case {
        const char *what;
        bool rewriteKept; // else the ticked copy
        bool keepModificationTime;
        const char *reason;
    };
    const Case cases[] = {
        {"kept copies rewritten", true, false, "no unchanged copy left"},
        {"kept copies rewritten, modification time put back", true, true, "no unchanged copy left"},
        {"ticked copy rewritten", false, false, "changed since the search"},
        {"ticked copy rewritten, modification time put back", false, true, "changed since the search"},
    };
    for (const Case &c : cases) {
        TempTree outside;
        // The canary holds the same 500 bytes as the a.txt copies, so a deletion that reached
        // outside the tree would have a matching file to take.
        outside.file("canary/precious.txt", std::string(500, 'a'));
        Canary canary(outside.path("canary"));
        Review r(false);
        const std::string ticked = r.pathOf(r.copy(0, 0));
        const std::string before = contentOf(ticked);
        r.click(r.copy(0, 0));
        if (c.rewriteKept) {
            for (int row = 1; row < r.copiesIn(0); ++row)
                rewriteInPlace(r.pathOf(r.copy(0, row)), c.keepModificationTime);
        } else {
            rewriteInPlace(ticked, c.keepModificationTime);
        }
        const std::string expected = contentOf(ticked);
        ASSERT_TRUE(r.deleteTicked()) << c.what;
        EXPECT_EQ(contentOf(ticked), expected) << "the ticked copy is still there, as it was: " << c.what;
        // Rewriting the kept copies leaves the ticked one as it was; rewriting the ticked one
        // turns it into 'z' bytes, different from before.
        EXPECT_EQ(expected == before, c.rewriteKept) << c.what;
        EXPECT_EQ(r.sheets, QStringList{"Some files were not removed."}) << c.what;
        EXPECT_EQ(r.details, QStringList{QString::fromStdString(ticked) + ": " + c.reason}) << c.what;
        EXPECT_EQ(r.pathOf(r.copy(0, 0)), ticked) << "still listed: " << c.what;
        EXPECT_TRUE(canary.unchanged()) << c.what;
    }
}

// Ticking every copy of a group asks first; once confirmed, every copy goes from the disk.
TEST(DuplicateDeletion, EveryCopyTickedAndConfirmedRemovesTheWholeGroup)
{
    TempTree outside;
    // The canary matches the b.jpg copies byte for byte, so deleting every copy must still leave
    // this file alone.
    outside.file("canary/precious.jpg", std::string(700, 'b'));
    Canary canary(outside.path("canary"));
    Review r(false);
    r.model->selectSegment(5); // Pictures: the b.jpg group
    const std::string first = r.pathOf(r.copy(0, 0)), second = r.pathOf(r.copy(0, 1));
    r.click(r.copy(0, 0));
    r.click(r.copy(0, 1));
    // Only ticking the second copy, the group's last, asks.
    EXPECT_EQ(r.questions, 1);
    ASSERT_TRUE(r.deleteTicked());
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_TRUE(r.sheets.isEmpty()) << "nothing reported";
    EXPECT_TRUE(canary.unchanged());
}
