#include "AutostartFixture.h"
#include "RegistryDouble.h"

#include "kit/AlertWindow.h"
#include "kit/ListTableView.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "startup/LoginItemList.h"
#include "startup/StartupItemsModel.h"
#include "startup/StartupItemsPage.h"

#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace {

std::vector<std::string> pathsOf(const std::vector<LoginItemList::Item> &items)
{
    std::vector<std::string> paths;
    for (const auto &item : items)
        paths.push_back(item->path);
    return paths;
}

std::vector<LoginItemList::Item> listing(const std::vector<std::pair<std::string, bool>> &entries)
{
    std::vector<LoginItemList::Item> items;
    for (const auto &[path, hidden] : entries)
        items.push_back(LoginStartItem::constructLoginItem(path, hidden));
    return items;
}

} // namespace

TEST(LoginItemPath, ComesFromTheUrlUnmangled)
{
    const std::pair<const char *, std::string> cases[] = {
        {"file:///Applications/Mail.app/", "/Applications/Mail.app/"},
        {"file://localhost/Applications/Mail.app/", "/Applications/Mail.app/"},
        {"file:///home/u/localhost/run.sh", "/home/u/localhost/run.sh"},
        {"file:///tmp/a%20file:%2F%2Fb", "/tmp/a file://b"},
        {"file:///tmp/caf%C3%A9%25", "/tmp/caf\xC3\xA9%"},
    };
    for (const auto &[url, path] : cases)
        EXPECT_EQ(autostartPath(QUrl(QString::fromLatin1(url))), path) << url;
    EXPECT_EQ(autostartPath(autostartFileUrl("/tmp/new\nline \"q\" $x %U")), "/tmp/new\nline \"q\" $x %U");
}

TEST(LoginItemListMerge, FollowsTheListing)
{
    struct Case {
        const char *what;
        std::vector<std::string> rows, ticked;
        std::vector<std::pair<std::string, bool>> listing;
        std::vector<std::string> expectedRows, expectedTicks;
    };
    const Case cases[] = {
        {"added elsewhere",
         {"/a", "/b"},
         {"/b"},
         {{"/a", false}, {"/c", false}, {"/b", false}},
         {"/a", "/b", "/c"},
         {"/b"}},
        {"removed elsewhere", {"/a", "/b", "/c"}, {"/b", "/c"}, {{"/a", false}, {"/c", false}}, {"/a", "/c"}, {"/c"}},
        {"one removed, one added", {"/a", "/b"}, {"/b"}, {{"/a", false}, {"/c", false}}, {"/a", "/c"}, {}},
        {"failed read", {"/a"}, {"/a"}, {}, {}, {}},
        {"same path twice", {}, {}, {{"/a", false}, {"/a", true}}, {"/a"}, {}},
    };
    for (const Case &c : cases) {
        LoginItemList list;
        std::vector<std::pair<std::string, bool>> first;
        for (const std::string &row : c.rows)
            first.emplace_back(row, false);
        list.merge(listing(first));
        for (const std::string &tick : c.ticked)
            for (size_t row = 0; row < list.allItems().size(); ++row)
                if (list.allItems()[row]->path == tick)
                    list.toggleTick(row);
        list.merge(listing(c.listing));
        EXPECT_EQ(pathsOf(list.allItems()), c.expectedRows) << c.what;
        EXPECT_EQ(pathsOf(list.deleteItems()), c.expectedTicks) << c.what;
    }

    LoginItemList list;
    list.merge(listing({{"/a", false}}));
    const LoginItemList::Item row = list.allItems()[0];
    list.merge(listing({{"/a", true}}));
    EXPECT_EQ(list.allItems()[0], row) << "a listed row stays the same row";
    EXPECT_TRUE(row->bIsSelected);
}

TEST(LoginItemListMerge, RowsShowNameAndKindAndNeverMsng)
{
    AutostartFixture fixture;
    const std::string editor = fixture.application("org.example.Editor.desktop", "Editor");
    const std::string script = fixture.tree.file("bin/run.sh", "x");
    const std::string folder = fixture.tree.folder("Tool.app") + '/';
    const std::string msng = fixture.tree.file("bin/msng", "x");
    std::vector<LoginItem> entries;
    for (const std::string &path : {editor, script, folder, msng}) {
        LoginItem entry;
        entry.URL = autostartFileUrl(path);
        entries.push_back(entry);
    }
    const auto items = LoginItemList::itemsFor(entries);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->name, "Editor");
    EXPECT_EQ(items[0]->subName, "desktop");
    EXPECT_EQ(items[0]->image, "Editor");
    EXPECT_EQ(items[1]->name, "run.sh");
    EXPECT_EQ(items[1]->subName, "sh");
    EXPECT_EQ(items[2]->name, "Tool.app");
    EXPECT_EQ(items[2]->subName, "app");
    EXPECT_EQ(items[2]->path, folder);
}

namespace {

class Page : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry.listPaths({"/opt/a", "/opt/b", "/opt/c"});
        page = std::make_unique<StartupItemsPage>(registry.deps());
        ASSERT_TRUE(merged());
    }

    bool merged()
    {
        QSignalSpy spy(page.get(), &StartupItemsPage::listMerged);
        return spy.wait(5000);
    }
    void tick(int row) { page->setHideStar(row); }

    AutostartFixture fixture;
    RegistryDouble registry;
    std::unique_ptr<StartupItemsPage> page;
};

} // namespace

TEST_F(Page, ToolSixListsTheLoginItems)
{
    EXPECT_EQ(page->toolId(), 6);
    EXPECT_TRUE(page->canLeave());
    EXPECT_EQ(page->pageWidget()->size(), QSize(kToolPageWidth, kToolPageHeight));
    ASSERT_EQ(page->model()->rowCount(), 3);
    EXPECT_EQ(page->model()->index(1, StartupItemsModel::Name).data().toString(), "b");
    EXPECT_EQ(page->selectAllImage(), "checkbox-unsel");
    EXPECT_FALSE(page->removeBut()->isButtonEnabled());
}

TEST_F(Page, TickBoxesAndTheHeaderBox)
{
    struct Case {
        std::vector<int> ticked;
        QString image; // after the ticks
        bool removeEnabled;
        QString imageAfterHeader;
        size_t ticksAfterHeader;
    };
    const Case cases[] = {
        {{}, "checkbox-unsel", false, "checkbox-checked", 3},
        {{2}, "checkbox-halfchecked", true, "checkbox-checked", 3},
        {{0, 1, 2}, "checkbox-checked", true, "checkbox-unsel", 0},
    };
    for (const Case &c : cases) {
        page->setAllSelectOrNoSelect();
        if (!page->items().deleteItems().empty())
            page->setAllSelectOrNoSelect();
        ASSERT_TRUE(page->items().deleteItems().empty());
        for (int row : c.ticked)
            tick(row);
        EXPECT_EQ(page->selectAllImage(), c.image);
        EXPECT_EQ(page->removeBut()->isButtonEnabled(), c.removeEnabled);
        EXPECT_EQ(page->model()
                      ->index(c.ticked.empty() ? 0 : c.ticked[0], StartupItemsModel::Hide)
                      .data(Qt::DecorationRole)
                      .toString(),
                  c.ticked.empty() ? "checkbox-unsel" : "checkbox-checked");
        page->setAllSelectOrNoSelect();
        EXPECT_EQ(page->selectAllImage(), c.imageAfterHeader);
        EXPECT_EQ(page->items().deleteItems().size(), c.ticksAfterHeader);
        EXPECT_EQ(page->removeBut()->isButtonEnabled(), c.ticksAfterHeader > 0);
    }

    registry.items.clear();
    page->updateLoginItemsList();
    ASSERT_TRUE(merged());
    page->setAllSelectOrNoSelect();
    EXPECT_EQ(page->selectAllImage(), "checkbox-unsel");
    EXPECT_FALSE(page->removeBut()->isButtonEnabled());
}

TEST_F(Page, RemoveTakesTheTickedRowsInTickingOrder)
{
    tick(2);
    tick(0);
    registry.reads = 0;
    page->removeBut()->click();
    EXPECT_EQ(registry.reads, 2);
    ASSERT_EQ(registry.removedItems.size(), 2u);
    EXPECT_EQ(autostartPath(registry.removedItems[0].URL), "/opt/c");
    EXPECT_EQ(autostartPath(registry.removedItems[1].URL), "/opt/a");
    EXPECT_TRUE(page->items().deleteItems().empty());
    EXPECT_FALSE(page->removeBut()->isButtonEnabled());
    EXPECT_EQ(page->model()->rowCount(), 3) << "rows go with the next listing";
}

TEST_F(Page, AFailedRemovalSaysSo)
{
    // Refused at an entry, not at the folder: the plain notice, not the one about the folder.
    registry.removeError = {EPERM, registry.deps().folders.user + "/c.desktop"};
    QStringList messages;
    fixture.services.modal->responder = [&messages](QDialog *dialog) {
        messages << static_cast<AlertWindow *>(dialog)->message();
        return int(QDialog::Accepted);
    };
    page->removeItemsAction(0);
    tick(1);
    tick(2);
    page->removeBut()->click();
    EXPECT_EQ(messages,
              (QStringList{"The startup item could not be removed.", "Some startup items could not be removed."}));
    registry.removeError = {};
    page->removeItemsAction(0);
    EXPECT_EQ(messages.size(), 2) << "a removal that worked says nothing";
}

TEST_F(Page, ARefusedFolderIsNamed)
{
    registry.removeError = {autostartFolderRefused, registry.deps().folders.user};
    QStringList details;
    fixture.services.modal->responder = [&details](QDialog *dialog) {
        details << static_cast<AlertWindow *>(dialog)->message() + '|' + static_cast<AlertWindow *>(dialog)->detail();
        return int(QDialog::Accepted);
    };
    tick(0);
    tick(1);
    page->removeBut()->click();
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details[0], "Startup items are changed only in your own autostart folder.|"
                              + QString::fromStdString(registry.deps().folders.user)
                              + " is a system autostart folder or belongs to another user, so nothing was changed.");
}

TEST_F(Page, RowButtonRemovesItsOwnItemEvenAfterTheListChanged)
{
    registry.listPaths({"/opt/b", "/opt/c"}); // /opt/a went meanwhile; the page has not heard yet
    QWidget *cell = page->listTableView()->indexWidget(page->model()->index(1, StartupItemsModel::Remove));
    ASSERT_NE(cell, nullptr);
    auto *button = cell->findChild<PlainImageButton *>();
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(registry.removedItems.size(), 1u);
    EXPECT_EQ(autostartPath(registry.removedItems[0].URL), "/opt/b");
    EXPECT_TRUE(registry.removedIndexes.empty());
}

TEST_F(Page, AddingAListedItemMakesNoCall)
{
    page->addChosenPath("/opt/b");
    EXPECT_TRUE(registry.added.empty());
    page->addChosenPath("/opt/new");
    ASSERT_EQ(registry.added.size(), 1u);
    EXPECT_EQ(registry.added[0].first, autostartFileUrl("/opt/new"));
    EXPECT_FALSE(registry.added[0].second);
}

TEST(PageIntegration, AddAndRemoveThroughTheAutostartFolder)
{
    AutostartFixture fixture;
    fixture.tree.file("config/autostart/old.desktop", "[Desktop Entry]\nType=Application\nName=Old\nExec=old\n");
    const std::string script = fixture.tree.file("bin/start me.sh", "#!/bin/sh\n");
    StartupItemsPage page(fixture.deps());
    QSignalSpy merges(&page, &StartupItemsPage::listMerged);
    const auto waitForRows = [&](int rows) {
        for (int i = 0; i < 10 && page.model()->rowCount() != rows; ++i)
            merges.wait(3000);
        return page.model()->rowCount() == rows;
    };
    ASSERT_TRUE(waitForRows(1));

    fixture.services.modal->responder = [&script](QDialog *dialog) {
        static_cast<QFileDialog *>(dialog)->selectFile(QString::fromStdString(script));
        return int(QDialog::Accepted);
    };
    page.addBut()->click();
    EXPECT_EQ(fixture.services.modal->openCount, 1);
    ASSERT_TRUE(waitForRows(2)) << "the change report brings the new row";
    EXPECT_EQ(page.items().allItems()[1]->path, script);
    EXPECT_EQ(page.model()->index(1, StartupItemsModel::Name).data().toString(), "start me.sh");

    page.setHideStar(1);
    page.setHideStar(0);
    page.removeBut()->click();
    ASSERT_TRUE(waitForRows(0));
    EXPECT_TRUE(fixture.entries().isEmpty());
    EXPECT_TRUE(std::filesystem::exists(script));
}

TEST(PageRuns, QuitStopsTheListingAndDropsItsResult)
{
    AutostartFixture fixture;
    RegistryDouble registry;
    registry.listPaths({"/opt/a"});
    std::promise<void> release;
    StartupItemsDeps deps = registry.deps();
    deps.copyLoginItems = [read = deps.copyLoginItems, released = release.get_future().share()](
                              const AutostartFolders &folders, std::optional<std::vector<LoginItem>> &items) {
        released.wait();
        return read(folders, items);
    };
    StartupItemsPage page(deps);
    QSignalSpy merges(&page, &StartupItemsPage::listMerged);
    const std::shared_ptr<platform::Run> listing = page.listings().current();
    ASSERT_TRUE(listing);

    platform::Run::stopAll();
    release.set_value();
    ASSERT_TRUE(listing->waitFinished(std::chrono::seconds(5)));
    // The main thread's queue runs in order: once this has run, so has the listing's hand-over.
    bool drained = false;
    platform::Dispatch::mainAsync([&drained] { drained = true; });
    ASSERT_TRUE(QTest::qWaitFor([&drained] { return drained; }, 5000));
    EXPECT_EQ(merges.count(), 0);
    EXPECT_TRUE(page.items().allItems().empty());
}
