/*
 * Drives UninstallerPageModel over a fixture tree: listing all types, ticking, searching, sorting,
 * asking for sizes, and how rows reach views while a listing runs. listAllTypes works in the
 * background and ends with listingFinished, so each test waits on that signal before checking
 * rows. Sizes come from requestSize and arrive later through sizeChanged. A catalog that counts
 * overlapping folder opens shows how many size look-ups run at once.
 */
#include "UninstallFixture.h"

#include "platform/Catalog.h"
#include "uninstaller/UninstallerPageModel.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using SortColumn = UninstallLists::SortColumn;

// The machine's catalog, slowed, counting how many look-ups run at once while `counting`.
class CountingCatalog : public platform::LinuxCatalog {
public:
    // While counting, each call raises `inside`, records the peak in `most`, then holds for 2 ms
    // so that any overlapping call is caught.
    std::unique_ptr<Folder> open(const std::string &path, bool followLink) override
    {
        if (!counting)
            return LinuxCatalog::open(path, followLink);
        const int now = ++inside;
        int seen = most.load();
        // The compare-exchange retries until `most` holds at least `now`, even if other threads
        // update it at the same time.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --inside;
        return LinuxCatalog::open(path, followLink);
    }

    // Starts false, so the listing's own opens are not counted; only the look-ups made while it is
    // true are.
    std::atomic<bool> counting{false};
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
};

class UninstallPageModel : public ::testing::Test {
protected:
    void list(UninstallerPageModel &model)
    {
        // The spy is attached before listAllTypes, so a signal sent early is not missed.
        QSignalSpy finished(&model, &UninstallerPageModel::listingFinished);
        model.listAllTypes();
        ASSERT_TRUE(finished.wait(10000));
    }

    // Ten applications of the user's menu, a bundle of 5000 bytes and a widget.
    void desktop(int entries = 10)
    {
        // Every entry runs this one script from the user's bin folder.
        f.tree.file("home/u/.local/bin/app", "#!/bin/sh\n");
        for (int i = 0; i < entries; ++i)
            f.desktopEntry("home/u/.local/share/applications/app" + std::to_string(i) + ".desktop",
                           "Type=Application\nName=App " + std::to_string(i) + "\nExec=app\n");
        // A 5000-byte file inside Big.app makes its size the largest once it is measured.
        f.tree.sizedFile("home/u/Applications/Big.app/blob", 5000);
        f.tree.file("home/u/.local/share/gnome-shell/extensions/w@example.org/metadata.json", R"({"name": "W"})");
    }

    UninstallFixture f;
};

} // namespace

TEST_F(UninstallPageModel, ListsTicksSearchesAndSorts)
{
    desktop();
    UninstallerPageModel model(f.context);
    list(model);

    // 11 rows are the ten entries plus the Big bundle; the widget shows under its own type.
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(model.headerTitle(), "   Applications(Total: 11 items)");
    EXPECT_EQ(model.countText(), "Total: 11 Items");
    EXPECT_FALSE(model.canUninstall());
    EXPECT_EQ(model.headerBoxImage(), "checkbox-unsel");

    for (int row : {0, 1, 2})
        model.toggleTick(row);
    EXPECT_EQ(model.countText(), "Selected: 3/11 Items");
    EXPECT_EQ(model.headerBoxImage(), "checkbox-halfchecked");
    EXPECT_TRUE(model.canUninstall());
    model.selectAll();
    EXPECT_EQ(model.tickedCount(), 11);
    EXPECT_EQ(model.headerBoxImage(), "checkbox-checked");
    model.selectAll();
    EXPECT_EQ(model.tickedCount(), 0);

    // Sizes start at "0KB", and the wait below ends only when every shown row has been measured.
    for (int row = 0; row < model.rowCount(); ++row)
        model.requestSize(model.row(row));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto &rows = model.lists().shownApps();
            return std::all_of(rows.begin(), rows.end(), [](const AppItem &item) { return item->size != "0KB"; });
        },
        10000));
    QSignalSpy sorted(&model, &UninstallerPageModel::sorted);
    model.sortBy(SortColumn::Size);
    EXPECT_EQ(model.row(0)->name, "Big");
    model.sortBy(SortColumn::Name);
    EXPECT_EQ(model.row(0)->name, "App 0");
    ASSERT_EQ(sorted.size(), 2);
    // The sorted signal's second argument is the direction flag: true means largest first.
    EXPECT_EQ(sorted[0][1].toBool(), true) << "the first sort puts the largest first";
    EXPECT_EQ(sorted[1][1].toBool(), false);

    // Only "App 1" matches "app 1", since the entries run from App 0 to App 9.
    model.search("app 1");
    EXPECT_EQ(model.countText(), "Total: 1 Item");
    model.showType(UninstallLists::Widgets);
    EXPECT_TRUE(model.lists().searchText().isEmpty());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.row(0)->name, "W");
    EXPECT_EQ(model.row(0)->isSystemAppStr, "NO");
    EXPECT_EQ(model.headerTitle(), "   Items(Total: 1 items)");
}

// Rows arrive by appending, in batches, never by a reset per application; while the listing
// runs the type segments, refresh, ticks and sorting are held.
TEST_F(UninstallPageModel, RowsAreAppendedWhileTheListingHoldsTheControls)
{
    // 70 entries plus the Big bundle give 71 rows.
    desktop(70);
    UninstallerPageModel model(f.context);
    QSignalSpy appending(&model, &UninstallerPageModel::rowsAboutToBeAppended);
    QSignalSpy resets(&model, &UninstallerPageModel::rowsReset);
    QSignalSpy sorted(&model, &UninstallerPageModel::sorted);
    QSignalSpy finished(&model, &UninstallerPageModel::listingFinished);
    model.listAllTypes();
    EXPECT_TRUE(model.isListing());
    EXPECT_FALSE(model.controlsEnabled());
    // Sorting and refreshing while the listing runs must be ignored: no sorted signal and no
    // second reset.
    model.sortBy(SortColumn::Name);
    model.refresh();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(model.isListing());
    EXPECT_TRUE(model.controlsEnabled());

    EXPECT_EQ(sorted.size(), 0);
    EXPECT_EQ(resets.size(), 1) << "one reset as the listing starts";
    int rows = 0;
    // Each rowsAboutToBeAppended carries the first and last row of the batch, and each batch must
    // start where the last one ended.
    for (const QList<QVariant> &batch : appending) {
        EXPECT_EQ(batch[0].toInt(), rows) << "each batch goes at the end";
        rows = batch[1].toInt() + 1;
    }
    EXPECT_EQ(rows, 71);
    EXPECT_EQ(model.rowCount(), 71);
    EXPECT_GE(appending.size(), 3) << "70 entries come in batches of " << UninstallerPageModel::listingBatch;
    EXPECT_LE(appending.size(), 4);
}

// However many rows are drawn at once, one worker sizes them, one after another.
TEST_F(UninstallPageModel, SizesGoThroughOneQueue)
{
    // Eight bundles, so several size requests are waiting at once.
    for (int i = 0; i < 8; ++i)
        f.tree.sizedFile("home/u/Applications/A" + std::to_string(i) + ".app/blob", 100);
    auto catalog = std::make_shared<CountingCatalog>();
    // The catalog is set before the model is built, so the model uses it for its look-ups.
    f.context.catalog = catalog;
    UninstallerPageModel model(f.context);
    list(model);
    QSignalSpy sized(&model, &UninstallerPageModel::sizeChanged);
    catalog->counting = true;
    for (int row = 0; row < model.rowCount(); ++row)
        model.requestSize(model.row(row));
    ASSERT_EQ(model.rowCount(), 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sized.size() == model.rowCount(); }, 10000));
    catalog->counting = false;
    // A peak of 1 means no two look-ups overlapped during the 2 ms hold.
    EXPECT_EQ(catalog->most.load(), 1);
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_NE(model.row(row)->size, "0KB") << model.row(row)->name.toStdString();
}
