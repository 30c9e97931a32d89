/*
 * Tests the model behind the File Shredder page. It covers how paths are added, ticked and summed
 * up, how a Shred is confirmed, run and stopped, and what the end reports and leaves listed. Each
 * test drives the model through the same sequence a window would: add, prepareShred, startShred,
 * wait for the end, shredWindowClosed. The erase tool is the fake one, and the mount table is a
 * fake in which the folder "win" is NTFS.
 */
#include "ShredHarness.h"

#include "shredder/ShredderPageModel.h"
#include "shredder/ShredderTableModel.h"
#include "support/FakeFolders.h"
#include "support/HostileTree.h"

#include <gtest/gtest.h>

// What the File Shredder's page decides: the list, its ticks and face, what Shred acts on, the
// run and what its end says and leaves listed. The widgets over it are in PageTest.

namespace {

using Face = ShredderPageModel::Face;
using Ticks = ShredderPageModel::Ticks;
using Taken = ShredderPageModel::Taken;
using RunEnd = ShredderPageModel::RunEnd;

class ShredderPageModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is shared with the model, so mounts added here after the model was built are
        // still seen by it.
        mounts->add("/", "ext4");
        mounts->add(dir.folder("win"), "ntfs3");
    }

    // The model is built from these deps in the member initializer, so mounts must be declared
    // before model.
    ShredderDeps deps() const { return ShredderDeps{.deviceProbe = {}, .mounts = mounts}; }
    std::vector<std::string> listed() const
    {
        std::vector<std::string> paths;
        for (const ShredItem &row : model.rows())
            paths.push_back(row.url);
        return paths;
    }
    // A whole Shred as its window drives it: `during` runs once the run has started.
    void shred(const std::function<void()> &during = [] {})
    {
        // Asserts the confirmation step; canLeave stays false from here until the window is
        // closed.
        ASSERT_TRUE(model.prepareShred());
        EXPECT_FALSE(model.canLeave()) << "navigation waits for the window";
        model.startShred();
        during();
        ASSERT_TRUE(waitFor([this] { return model.hasEnded(); }));
        model.shredWindowClosed();
        EXPECT_TRUE(model.canLeave());
    }

    ServicesScope services;
    FakeEraseTool tool;
    TempTree dir;
    std::shared_ptr<FakeMountTable> mounts = std::make_shared<FakeMountTable>();
    ShredderPageModel model{deps()};
};

} // namespace

TEST_F(ShredderPageModelTest, AddingStopsAtTheRootSkipsDuplicatesAndJudgesNtfsByTheFirstItem)
{
    const std::string a = dir.sizedFile("a", 1);
    const std::string b = dir.sizedFile("b", 1);
    const std::string onNtfs = dir.sizedFile("win/x", 1);
    const struct {
        std::vector<std::string> paths;
        Taken taken;
        std::vector<std::string> rows;
        Face face;
    } cases[] = {
        {{}, Taken::Listed, {}, Face::Drop},
        {{"/"}, Taken::AtRoot, {}, Face::Drop},
        {{a, "/", b}, Taken::AtRoot, {a}, Face::Drop}, // the list is not shown afresh either
        {{a, a, dir.path("missing"), b + "/"}, Taken::Listed, {a, b}, Face::List},
        {{onNtfs, a}, Taken::OnNtfs, {}, Face::Drop},
        {{a, onNtfs}, Taken::Listed, {a, onNtfs}, Face::List},
    };
    for (const auto &c : cases) {
        ShredderPageModel fresh(deps());
        EXPECT_EQ(fresh.add(c.paths), c.taken) << c.paths.size();
        EXPECT_EQ(
            [&fresh] {
                std::vector<std::string> paths;
                for (const ShredItem &row : fresh.rows())
                    paths.push_back(row.url);
                return paths;
            }(),
            c.rows)
            << c.paths.size();
        EXPECT_EQ(fresh.face(), c.face) << c.paths.size();
    }
}

TEST_F(ShredderPageModelTest, RowsShowTheirSizeAndTypeAndTheParentFoldersResolved)
{
    const std::string folder = dir.folder("photos");
    dir.sizedFile("notes.txt", 1234);
    // A link to the tree's root lets a file be added through a path that contains a link.
    dir.link("via", dir.root());
    model.add({folder, dir.path("via/notes.txt")});
    ShredderTableModel table(model.rows());
    const auto cell = [&table](int row, int column) { return table.index(row, column).data().toString(); };
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(cell(0, ShredderTableModel::Size), "--");
    EXPECT_EQ(cell(0, ShredderTableModel::Type), "Folder");
    EXPECT_EQ(cell(1, ShredderTableModel::Name), "notes.txt");
    // 1234 bytes shows as "1.23 KB", counted in units of 1,000.
    EXPECT_EQ(cell(1, ShredderTableModel::Size), "1.23 KB");
    EXPECT_EQ(cell(1, ShredderTableModel::Type), "txt");
    EXPECT_EQ(cell(1, ShredderTableModel::Path), QString::fromStdString(dir.path("notes.txt")))
        << "a link among the folders is resolved when the row is added";
}

TEST_F(ShredderPageModelTest, TicksDecideTheHeaderBoxAndShredAndEmptyClearsTheList)
{
    model.add({dir.sizedFile("a", 1), dir.sizedFile("b", 1)});
    const auto state = [this] { return std::make_tuple(model.ticks(), model.ticksImage(), model.canShred()); };
    EXPECT_EQ(state(), std::make_tuple(Ticks::All, QString("checkbox-checked"), true));
    const struct {
        std::function<void()> act;
        Ticks ticks;
        const char *image;
        bool canShred;
    } steps[] = {
        {[this] { model.toggle(0); }, Ticks::Some, "checkbox-halfchecked", true},
        {[this] { model.toggle(5); }, Ticks::Some, "checkbox-halfchecked", true},
        {[this] { model.toggle(1); }, Ticks::None, "checkbox-unsel", false},
        {[this] { model.tickAll(); }, Ticks::All, "checkbox-checked", true},
        {[this] { model.tickAll(); }, Ticks::None, "checkbox-unsel", false},
        {[this] { model.toggle(1); }, Ticks::Some, "checkbox-halfchecked", true},
        {[this] { model.tickAll(); }, Ticks::All, "checkbox-checked", true},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(state(), std::make_tuple(steps[i].ticks, QString(steps[i].image), steps[i].canShred)) << i;
    }

    model.clear();
    EXPECT_TRUE(model.rows().empty());
    EXPECT_EQ(model.face(), Face::Drop);
    EXPECT_EQ(state(), std::make_tuple(Ticks::None, QString("checkbox-unsel"), false));
    model.tickAll();
    EXPECT_EQ(model.ticks(), Ticks::None) << "nothing to tick in an empty list";
    EXPECT_FALSE(model.prepareShred());
}

TEST_F(ShredderPageModelTest, TheConfirmationNamesTheRunAndHoldsTheListUntilItsWindowCloses)
{
    dir.sizedFile("folder/one", 1000);
    dir.sizedFile("folder/deep/two", 1000);
    const std::string e = dir.sizedFile("e", 1);
    model.add({dir.sizedFile("a.txt", 500), dir.path("folder"), dir.sizedFile("b", 1), dir.sizedFile("c", 1),
               dir.sizedFile("d", 1)});
    model.toggle(4);
    ASSERT_TRUE(model.prepareShred());
    // Row 4 (d) is unticked, leaving 4 items: 500 + 2 × 1000 + 1 + 1 = 2502 bytes, shown as 2.50
    // KB. The first three items are named and the rest counted.
    EXPECT_EQ(model.summary(), "4 items, 2.50 KB in all: a.txt, folder, b and 1 more");
    EXPECT_EQ(model.passes(), 1);
    EXPECT_FALSE(model.canShred());
    EXPECT_FALSE(model.prepareShred()) << "one Shred at a time";

    // The list the run was made from stays as it is while its window is up.
    model.toggle(0);
    model.tickAll();
    model.clear();
    model.add({e});
    EXPECT_EQ(model.rows().size(), 5u);
    EXPECT_EQ(model.ticks(), Ticks::Some);

    // Cancel on the confirmation: nothing runs, the list stays.
    model.shredWindowClosed();
    EXPECT_TRUE(model.canLeave());
    EXPECT_TRUE(model.canShred());
    EXPECT_TRUE(tool.runs().isEmpty());
    EXPECT_EQ(model.rows().size(), 5u);
    EXPECT_EQ(model.face(), Face::List);
}

TEST_F(ShredderPageModelTest, AShredErasesTheTickedRowsAndListsOnlyTheUntickedOnes)
{
    dir.sizedFile("folder/data", 10);
    dir.file("folder/empty");
    const std::string file = dir.sizedFile("file", 10);
    const std::string kept = dir.sizedFile("kept", 10);
    model.add({dir.path("folder"), file, kept});
    // Unticks kept, leaving the folder and the file to be shredded.
    model.toggle(2);
    int progressed = 0;
    QObject::connect(&model, &ShredderPageModel::progressChanged, [&progressed] { ++progressed; });
    shred();

    EXPECT_EQ(model.runEnd(), RunEnd::Shredded);
    EXPECT_GE(progressed, 2) << "every item is shown in its turn";
    EXPECT_FALSE(exists(dir.path("folder")));
    EXPECT_FALSE(exists(file));
    EXPECT_TRUE(exists(kept));
    EXPECT_EQ(listed(), std::vector<std::string>{kept});
    EXPECT_EQ(model.face(), Face::Drop) << "no ticked row is left to be seen";
    EXPECT_EQ(model.ticks(), Ticks::None);
    // Two tool runs: folder/data and file. The empty file inside the folder goes without the tool.
    EXPECT_EQ(tool.runs().size(), 2);

    // The next Shred is a run of its own.
    model.toggle(0);
    shred();
    EXPECT_EQ(model.runEnd(), RunEnd::Shredded);
    EXPECT_TRUE(model.rows().empty());
    EXPECT_FALSE(exists(kept));
}

TEST_F(ShredderPageModelTest, RowsNotShreddedStayTickedAndTheEndNamesThemWithTheirReasons)
{
    TempTree canary;
    canary.file("target", "keep");
    const std::string a = dir.sizedFile("a", 10);
    const std::string blank = dir.file("blank");
    const std::string link = dir.link("link", canary.path("target"));
    const std::string pic = dir.sizedFile("photos/pic", 10);
    ASSERT_EQ(::link(pic.c_str(), canary.path("pic-elsewhere").c_str()), 0);
    const Canary check(canary.root());
    model.add({a, blank, link, dir.path("photos")});
    // The tool leaves every file in place. The empty file and the link are still removed, because
    // neither goes through the tool.
    tool.removes(false);
    shred();

    EXPECT_EQ(model.runEnd(), RunEnd::Failed);
    EXPECT_EQ(model.failureTitle(), "Some items could not be shredded. They are still on the disk.");
    EXPECT_EQ(model.endNote().toStdString(),
              "Still on the disk: a (still there after the erase tool ended), photos (pic: not "
              "shredded: other names exist).\nRemoved as links, what they point to was not "
              "shredded: link.");
    // Only rows still on the disk stay listed, and they stay ticked.
    EXPECT_EQ(listed(), (std::vector<std::string>{a, dir.path("photos")}));
    EXPECT_EQ(model.ticks(), Ticks::All);
    EXPECT_EQ(model.face(), Face::List) << "the rows left are shown";
    EXPECT_TRUE(exists(a));
    EXPECT_FALSE(exists(blank));
    EXPECT_FALSE(exists(link));
    EXPECT_TRUE(check.unchanged());
}

TEST_F(ShredderPageModelTest, AStopKeepsTheRowsNotShreddedAndALateStopChangesNothing)
{
    const std::string a = dir.sizedFile("a", 10);
    const std::string b = dir.sizedFile("b", 10);
    model.add({a, b});
    tool.sleepSeconds(30);
    shred([this] {
        // Stopping once the first tool run has started leaves a partly overwritten and b
        // untouched.
        ASSERT_TRUE(waitFor([this] { return tool.runs().size() == 1; }));
        model.stopShred();
    });
    EXPECT_EQ(model.runEnd(), RunEnd::Stopped);
    EXPECT_EQ(model.failureTitle(), "The operation was canceled by the user.");
    EXPECT_EQ(model.endNote().toStdString(), "Still on the disk: a (stopped before it was fully overwritten).");
    EXPECT_EQ(tool.runs().size(), 1) << "b was never started";
    EXPECT_TRUE(exists(a));
    EXPECT_TRUE(exists(b));
    EXPECT_EQ(listed(), (std::vector<std::string>{a, b}));

    // Stop pressed as the last item ends: what the disk shows decides.
    tool.finishesWhenStopped();
    // Unticks b, so the second run holds only a and its launch is the second tool run recorded.
    model.toggle(1);
    shred([this, a] {
        ASSERT_TRUE(waitFor([this] { return tool.runs().size() == 2; }));
        model.stopShred();
        ASSERT_TRUE(waitFor([this] { return model.hasEnded(); }));
        // A stop after the run has ended must not change the result.
        model.stopShred(); // after the end
    });
    EXPECT_EQ(model.runEnd(), RunEnd::Shredded);
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(listed(), (std::vector<std::string>{b}));
}
