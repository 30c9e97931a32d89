/*
 * Drives StartupItemsPageModel against RegistryDouble, and in one test against the real fixture
 * folders. It covers the listing, ticks and the header box image, the current row, removals and
 * their failure messages, adding, and quitting while a listing runs. The fixture lists three paths
 * and starts the model, then waits for `rowsChanged` before each test. After each `refresh` the
 * tests call `listed()`, which waits up to five seconds for the next listing.
 */
#include "AutostartFixture.h"
#include "RegistryDouble.h"

#include "startup/LoginItemsWatcher.h"
#include "startup/StartupItemsPageModel.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace {

// What the model said failed, as message|detail.
QStringList failuresOf(const QSignalSpy &failed)
{
    // Each emission's first two arguments, the message and the detail, are joined with a bar so
    // that whole failures can be compared as strings.
    QStringList said;
    for (const QList<QVariant> &arguments : failed)
        said << arguments[0].toString() + '|' + arguments[1].toString();
    return said;
}

class StartupItemsPageModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The paths are set before `start` so that the first listing already sees them.
        registry.listPaths({"/opt/a", "/opt/b", "/opt/c"});
        model.start();
        ASSERT_TRUE(listed());
    }

    bool listed()
    {
        QSignalSpy spy(&model, &StartupItemsPageModel::rowsChanged);
        return spy.wait(5000);
    }

    AutostartFixture fixture;
    RegistryDouble registry;
    // Members are built in declaration order, so `registry` exists before `deps()` is called and
    // is destroyed only after the model that holds its lambdas.
    StartupItemsPageModel model{registry.deps()};
};

} // namespace

TEST_F(StartupItemsPageModelTest, ListsTheLoginItemsUnticked)
{
    ASSERT_EQ(model.rowCount(), 3);
    const std::string paths[] = {"/opt/a", "/opt/b", "/opt/c"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model.items().allItems()[size_t(row)]->path, paths[row]);
    EXPECT_EQ(model.headerBoxImage(), "checkbox-unsel");
    EXPECT_FALSE(model.canRemove());
}

TEST_F(StartupItemsPageModelTest, TickBoxesAndTheHeaderBox)
{
    struct Case {
        std::vector<int> ticked;
        QString image; // after the ticks
        bool canRemove;
        QString imageAfterHeader;
        size_t ticksAfterHeader;
    };
    // With no rows ticked the header shows "unsel", with some ticked "halfchecked", and with all
    // ticked "checked". The header click ticks every row unless all are ticked, in which case it
    // clears them. In {1, 1} the same row is ticked and then unticked: two signals, and nothing is
    // left ticked.
    const Case cases[] = {
        {{}, "checkbox-unsel", false, "checkbox-checked", 3},
        {{2}, "checkbox-halfchecked", true, "checkbox-checked", 3},
        {{0, 1, 2}, "checkbox-checked", true, "checkbox-unsel", 0},
        {{1, 1}, "checkbox-unsel", false, "checkbox-checked", 3},
    };
    for (const Case &c : cases) {
        // This resets the ticks from any earlier case. If the first call ticked everything,
        // `canRemove` turns true and a second call clears them; if all were ticked already, the
        // first call clears them.
        model.tickAllOrNone();
        if (model.canRemove())
            model.tickAllOrNone();
        ASSERT_TRUE(model.items().deleteItems().empty());
        QSignalSpy ticks(&model, &StartupItemsPageModel::ticksChanged);
        for (int row : c.ticked)
            model.toggleTick(row);
        EXPECT_EQ(ticks.count(), int(c.ticked.size()));
        EXPECT_EQ(model.headerBoxImage(), c.image);
        EXPECT_EQ(model.canRemove(), c.canRemove);
        model.tickAllOrNone();
        EXPECT_EQ(model.headerBoxImage(), c.imageAfterHeader);
        EXPECT_EQ(model.items().deleteItems().size(), c.ticksAfterHeader);
        EXPECT_EQ(model.canRemove(), c.ticksAfterHeader > 0);
    }

    // An empty listing takes the ticks away with their rows, and a header click on no rows ticks
    // nothing.
    registry.items.clear();
    model.refresh();
    ASSERT_TRUE(listed());
    EXPECT_EQ(model.headerBoxImage(), "checkbox-unsel") << "the ticks left with their rows";
    model.tickAllOrNone();
    EXPECT_EQ(model.headerBoxImage(), "checkbox-unsel");
    EXPECT_FALSE(model.canRemove());
}

TEST_F(StartupItemsPageModelTest, TheCurrentRowFollowsClicksAndLeavesWithItsRow)
{
    // Ticking a row makes it current, just as `setCurrentRow` does.
    EXPECT_EQ(model.currentRow(), 0) << "the first row until one is clicked";
    model.toggleTick(2);
    EXPECT_EQ(model.currentRow(), 2);
    model.setCurrentRow(1);
    EXPECT_EQ(model.currentRow(), 1);

    // Row 1 is still /opt/b after /opt/c goes, so it stays current. Once /opt/b goes too, the
    // current row becomes -1 instead of moving to another row.
    registry.listPaths({"/opt/a", "/opt/b"});
    model.refresh();
    ASSERT_TRUE(listed());
    EXPECT_EQ(model.currentRow(), 1) << "a row still listed stays current";
    registry.listPaths({"/opt/a"});
    model.refresh();
    ASSERT_TRUE(listed());
    EXPECT_EQ(model.currentRow(), -1);
}

TEST_F(StartupItemsPageModelTest, RemoveTakesTheTickedRowsInTickingOrder)
{
    model.toggleTick(2);
    model.toggleTick(0);
    // The count is reset so that only the reads made by the removal itself are measured.
    registry.reads = 0;
    QSignalSpy ticks(&model, &StartupItemsPageModel::ticksChanged);
    model.removeTicked();
    EXPECT_EQ(registry.reads, 2);
    ASSERT_EQ(registry.removedItems.size(), 2u);
    // Rows are removed in ticking order (row 2, then row 0), not in row order, and the whole
    // removal sends just one `ticksChanged`.
    EXPECT_EQ(autostartPath(registry.removedItems[0].url), "/opt/c");
    EXPECT_EQ(autostartPath(registry.removedItems[1].url), "/opt/a");
    EXPECT_TRUE(model.items().deleteItems().empty());
    EXPECT_FALSE(model.canRemove());
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_EQ(model.rowCount(), 3) << "rows go with the next listing";
}

TEST_F(StartupItemsPageModelTest, ARowsRemovalTakesItsOwnItemEvenAfterTheListChanged)
{
    // The registry now lists b and c, while the model still shows a, b and c. At index 1 the
    // registry holds /opt/c, so the model must remove its row's own item rather than an index; the
    // empty `removedIndexes` shows that no index call was made.
    registry.listPaths({"/opt/b", "/opt/c"}); // /opt/a went meanwhile; the model has not heard yet
    model.removeRow(1);
    ASSERT_EQ(registry.removedItems.size(), 1u);
    EXPECT_EQ(autostartPath(registry.removedItems[0].url), "/opt/b");
    EXPECT_TRUE(registry.removedIndexes.empty());
    EXPECT_EQ(model.currentRow(), 1);

    // Rows run from 0 to 2, so row 3 names nothing.
    model.removeRow(3);
    EXPECT_EQ(registry.removedItems.size(), 1u) << "no row, no removal";
}

TEST_F(StartupItemsPageModelTest, AFailedRemovalSaysSo)
{
    // Refused at an entry, not at the folder: the plain message with the paths, not the one
    // about the folder.
    registry.removeError = {EPERM, registry.deps().folders.user + "/c.desktop"};
    QSignalSpy failed(&model, &StartupItemsPageModel::failed);
    model.removeRow(0);
    model.toggleTick(1);
    model.toggleTick(2);
    model.removeTicked();
    // One removed row gets the singular message with its path. Several rows get the plural message
    // with their paths joined by newlines.
    EXPECT_EQ(failuresOf(failed), (QStringList{"The startup item could not be removed.|/opt/a",
                                               "Some startup items could not be removed.|/opt/b\n/opt/c"}));
    registry.removeError = {};
    model.removeRow(0);
    EXPECT_EQ(failed.count(), 2) << "a removal that worked says nothing";
}

TEST_F(StartupItemsPageModelTest, ARefusedFolderIsNamed)
{
    // A refused folder produces one message naming that folder, even though two rows were ticked.
    registry.removeError = {autostartFolderRefused, registry.deps().folders.user};
    QSignalSpy failed(&model, &StartupItemsPageModel::failed);
    model.toggleTick(0);
    model.toggleTick(1);
    model.removeTicked();
    EXPECT_EQ(failuresOf(failed),
              QStringList{"Startup items are changed only in your own autostart folder.|"
                          + QString::fromStdString(registry.deps().folders.user)
                          + " is a system autostart folder or belongs to another user, so nothing was changed."});
}

TEST_F(StartupItemsPageModelTest, AddingAListedItemMakesNoCall)
{
    // A path already listed makes no call. A new path is added by file URL with hide set to false.
    model.add("/opt/b");
    EXPECT_TRUE(registry.added.empty());
    model.add("/opt/new");
    ASSERT_EQ(registry.added.size(), 1u);
    EXPECT_EQ(registry.added[0].first, autostartFileUrl("/opt/new"));
    EXPECT_FALSE(registry.added[0].second);
}

TEST(StartupItemsPageModelFolder, AddAndRemoveAreListedOnceTheFolderHasBeenQuiet)
{
    AutostartFixture fixture;
    fixture.tree.file("config/autostart/old.desktop", "[Desktop Entry]\nType=Application\nName=Old\nExec=old\n");
    const std::string script = fixture.tree.file("bin/start me.sh", "#!/bin/sh\n");
    auto clock = std::make_shared<ManualClock>();
    StartupItemsDeps deps = fixture.deps();
    deps.clock = clock;
    StartupItemsPageModel model(deps);
    QSignalSpy failed(&model, &StartupItemsPageModel::failed);
    // Each change report waits for the folder to be quiet on the manual clock.
    const auto listsRows = [&](int rows) {
        // This waits up to five seconds for the row count. Whenever something is waiting on the
        // manual clock, it advances the clock by one merge delay so the change report can go out.
        return QTest::qWaitFor(
            [&] {
                if (clock->pending() > 0)
                    clock->advance(LoginItemsWatcher::mergeMilliseconds);
                return model.rowCount() == rows;
            },
            5000);
    };
    model.start();
    ASSERT_TRUE(listsRows(1));

    model.add(script);
    // `add` does not insert the row itself; the row arrives only with the folder's change report.
    EXPECT_EQ(model.rowCount(), 1) << "the row comes with the change report";
    ASSERT_TRUE(listsRows(2));
    EXPECT_EQ(model.items().allItems()[1]->path, script);
    EXPECT_EQ(model.items().allItems()[1]->name, "start me.sh");

    model.toggleTick(1);
    model.toggleTick(0);
    model.removeTicked();
    ASSERT_TRUE(listsRows(0));
    EXPECT_TRUE(fixture.entries().isEmpty());
    // Removing both rows empties the autostart folder, but the script the entry pointed to stays
    // on disk.
    EXPECT_TRUE(std::filesystem::exists(script));
    EXPECT_EQ(failed.count(), 0);
}

TEST(StartupItemsPageRuns, QuitStopsTheListingAndDropsItsResult)
{
    AutostartFixture fixture;
    RegistryDouble registry;
    registry.listPaths({"/opt/a"});
    std::promise<void> release;
    StartupItemsDeps deps = registry.deps();
    // The read blocks until `release` is set, so `stopAll` runs while the listing is still in
    // flight. The future is shared because a lambda holding a move-only `std::future` could not be
    // copied into a `std::function`.
    deps.copyLoginItems = [read = deps.copyLoginItems, released = release.get_future().share()](
                              const AutostartFolders &folders, std::optional<std::vector<LoginItem>> &items) {
        released.wait();
        return read(folders, items);
    };
    StartupItemsPageModel model(deps);
    QSignalSpy merges(&model, &StartupItemsPageModel::rowsChanged);
    model.refresh();

    // The stop is issued before the read is released, and the wait for all runs is bounded at five
    // seconds.
    platform::Run::stopAll();
    release.set_value();
    ASSERT_TRUE(platform::Run::waitAll(std::chrono::seconds(5)));
    // The main thread's queue runs in order: once this has run, so has the listing's hand-over.
    bool drained = false;
    platform::Dispatch::mainAsync([&drained] { drained = true; });
    ASSERT_TRUE(QTest::qWaitFor([&drained] { return drained; }, 5000));
    EXPECT_EQ(merges.count(), 0);
    EXPECT_EQ(model.rowCount(), 0);
}
