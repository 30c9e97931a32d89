/*
 * Drives JunkScanner over six categories whose folders each test lays out in a TempTree, then
 * checks the returned nodes and what reached the delegate. The fixture's folder callback runs
 * onAsk with the category index, then hands back that index's entries of categoryFolders, so a
 * test sets categoryFolders and onAsk before calling scan(). scan() starts the scan with the
 * shared stop flag and the Recorder, and runs pending Qt events before returning the nodes. The
 * last test covers JunkFileNode: how a trashed entry maps to its .trashinfo record, and that
 * removing the entry takes the record along.
 */
#include "junk/JunkFileNode.h"
#include "junk/JunkScanner.h"

#include "platform/Dispatch.h"
#include "shared/AdminSession.h"
#include "shared/SizeText.h"
#include "shared/StandardPlaces.h"
#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps what reaches the page, in order: "path:<path>" and "progress:<index>".
struct Recorder : JunkScannerDelegate {
    // Tests compare this whole against expected lists, so both the order and the count of entries
    // are checked.
    std::vector<std::string> calls;
    void categoryDone(int index) override { calls.push_back("progress:" + std::to_string(index)); }
    void itemFound(const std::string &path) override { calls.push_back("path:" + path); }
};

class Scanner : public ::testing::Test {
protected:
    // Returns what beginScan returns; processEvents first delivers any events pending on this
    // thread, so delegate calls posted here are in recorder->calls before a test reads them.
    JunkNodes scan()
    {
        JunkNodes nodes = scanner.beginScan(stop, recorder);
        QCoreApplication::processEvents();
        return nodes;
    }

    // Sorted so tests compare titles without depending on scan order; equal titles are kept, so
    // three items named app show up three times.
    static std::vector<std::string> titles(const JunkNode &category)
    {
        std::vector<std::string> names;
        for (const auto &item : category.detailChildren)
            names.push_back(item->title.toStdString());
        std::sort(names.begin(), names.end());
        return names;
    }

    ServicesScope scope;
    TempTree tree;
    // The folder callback is asked once per category index and adds each configured path with
    // std::nullopt as its second field; onAsk runs before the list is filled, so a test can act at
    // the moment a category is reached.
    JunkScanner scanner{platform::services().catalog, platform::services().mounts,
                        [this](int64_t index, std::vector<JunkScanner::Folder> &folders) {
                            if (onAsk)
                                onAsk(index);
                            for (const std::string &folder : categoryFolders[index])
                                folders.push_back({folder, std::nullopt});
                        }};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // One list per category, indexed as the scanner asks, 0 to 5; a category left empty yields no
    // items.
    std::vector<std::string> categoryFolders[6];
    std::function<void(int64_t)> onAsk;
    // Passed by reference to beginScan; AStopTakesEffectAtTheNextCategory sets it from onAsk in
    // the middle of a scan.
    std::atomic<bool> stop{false};
};

} // namespace

TEST_F(Scanner, SixEmptyCategoriesInOrderWhenEverythingIsMissing)
{
    // Every category gets a path that does not exist and a plain file; neither yields an item, yet
    // each category still gets its node and its progress call.
    for (auto &folders : categoryFolders)
        folders = {tree.path("missing"), tree.file("a-plain-file", "x")};
    const JunkNodes nodes = scan();
    ASSERT_EQ(nodes.size(), 6u);
    const QStringList names = scanner.getName(), icons = scanner.getIcon();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(nodes[i]->title, names[i]);
        EXPECT_EQ(nodes[i]->image, icons[i]);
        EXPECT_EQ(nodes[i]->size, "0.00 KB");
        EXPECT_TRUE(nodes[i]->detailChildren.empty());
        EXPECT_TRUE(nodes[i]->path.empty());
    }
    // Index 4 carries the trash subtitle, and other tests give it trash folders.
    EXPECT_EQ(nodes[4]->subTitle, "Empty the trash bin.");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"progress:0", "progress:1", "progress:2", "progress:3",
                                                         "progress:4", "progress:5"}));
}

TEST_F(Scanner, AnEntryIsOneItemSizedWithEverythingBelowIt)
{
    tree.sizedFile("cache/app/inner/a", 1500);
    tree.sizedFile("cache/app/b", 500);
    tree.sizedFile("cache/.hidden", 7);
    // A symlink is an item in its own right, sized by lstat, which for a link is the length of its
    // target path, not the 5000000 bytes behind it.
    tree.link("cache/big-link", tree.path("elsewhere"));
    tree.sizedFile("elsewhere/huge", 5000000);
    tree.sizedFile("logs/app", 42);
    tree.sizedFile("trash/old", 10);
    tree.sizedFile("logs2/app", 3); // same name in a second folder: a second item
    categoryFolders[0] = {tree.path("cache"), tree.path("logs"), tree.path("logs2")};
    categoryFolders[4] = {tree.path("trash")};

    const JunkNodes nodes = scan();
    const JunkNode &system = *nodes[0];
    // Five items: .hidden, app and big-link from cache, plus one app each from logs and logs2;
    // entries of subfolders such as inner/a are not items of their own.
    EXPECT_EQ(titles(system), (std::vector<std::string>{".hidden", "app", "app", "app", "big-link"}));
    for (const auto &item : system.detailChildren) {
        // Items of category 0 start ticked and have no child nodes of their own.
        EXPECT_EQ(item->selectState, 1);
        EXPECT_TRUE(item->detailChildren.empty());
        if (item->path == tree.path("cache/app")) {
            // inner/a plus b gives 1500 + 500 = 2000 bytes, shown as 2.00 KB, so one KB here is
            // 1000 bytes.
            EXPECT_EQ(item->size, "2.00 KB");
        }
        if (item->path == tree.path("cache/big-link")) {
            EXPECT_EQ(item->size, SizeText::format(tree.path("elsewhere").size())) << "the link, not its target";
        }
    }
    // children holds the item paths in the order the folders were listed, cache first.
    EXPECT_EQ(system.children.size(), 5u);
    EXPECT_EQ(system.children[0].rfind(tree.path("cache/"), 0), 0u) << "folders in list order";
    // The category total adds every item: 1500 + 500 + 7 + the link's length + 42 + 3.
    EXPECT_EQ(system.size, SizeText::format(1500 + 500 + 7 + tree.path("elsewhere").size() + 42 + 3));
    EXPECT_EQ(nodes[4]->detailChildren.at(0)->selectState, 0) << "categories 3 to 5 start unticked";

    // Paths reach the page in scan order, each category's before its progress.
    const auto firstProgress = std::find(recorder->calls.begin(), recorder->calls.end(), "progress:0");
    // Five path calls for category 0 come before progress:0, putting it at index 5; empty
    // categories 1 to 3 then report at 6, 7 and 8, trash/old arrives at 9 and progress:4 at 10.
    EXPECT_EQ(firstProgress - recorder->calls.begin(), 5);
    EXPECT_EQ(recorder->calls.at(6), "progress:1");
    EXPECT_EQ(recorder->calls.at(9), "path:" + tree.path("trash/old"));
    EXPECT_EQ(recorder->calls.at(10), "progress:4");
}

// Each entry of an application's cache folder is an item, named after the application.
TEST_F(Scanner, AppJunkItemsAreTheEntriesOfEachCacheUnderTheirApplication)
{
    // FakeFolders roots the standard places in the tree's home/u, so appendJunkRoots lists the
    // flatpak and snap caches written below it.
    FakeFolders fake(tree);
    // This desktop entry gives the flatpak app org.mozilla.firefox the name Firefox; the snap app
    // has none, so its items carry the folder name editor.
    tree.file("home/u/.local/share/flatpak/exports/share/applications/org.mozilla.firefox.desktop",
              "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox\n");
    tree.file("home/u/.var/app/org.mozilla.firefox/cache/http.db", "12345");
    tree.file("home/u/.var/app/org.mozilla.firefox/cache/fontconfig/a.cache-8", "123");
    tree.file("home/u/.var/app/org.mozilla.firefox/cache/fontconfig/b.cache-8", "123");
    tree.file("home/u/snap/editor/common/.cache/thumbnails/normal/x.png", "1");
    StandardPlaces::appendJunkRoots(JunkScanner::appJunkIndex, categoryFolders[JunkScanner::appJunkIndex]);
    const JunkNodes nodes = scan();
    const JunkNode &appJunk = *nodes[JunkScanner::appJunkIndex];
    // fontconfig holds two files but is one item; each title joins the application name and the
    // entry name with U+203A.
    EXPECT_EQ(titles(appJunk), (std::vector<std::string>{"Firefox \u203A fontconfig", "Firefox \u203A http.db",
                                                         "editor \u203A thumbnails"}));
    for (const auto &item : appJunk.detailChildren) {
        if (item->title.endsWith(QStringLiteral("fontconfig"))) {
            // An item's path is the cache entry itself, not a file inside it.
            EXPECT_EQ(item->path, tree.path("home/u/.var/app/org.mozilla.firefox/cache/fontconfig"));
        }
    }
}

TEST_F(Scanner, AnItemReachedTwiceIsListedOnce)
{
    tree.sizedFile("cache/one", 100);
    tree.link("cache-link", tree.path("cache"));
    // Category 0 reaches cache twice, once through cache-link, and category 1 reaches it a third
    // time.
    categoryFolders[0] = {tree.path("cache"), tree.path("cache-link")};
    categoryFolders[1] = {tree.path("cache")};
    const JunkNodes nodes = scan();
    // The one file is listed once, in the first category that reaches it, and category 1 stays
    // empty; its 100 bytes show as 0.10 KB.
    EXPECT_EQ(nodes[0]->detailChildren.size(), 1u);
    EXPECT_TRUE(nodes[1]->detailChildren.empty());
    EXPECT_EQ(nodes[0]->size, "0.10 KB");
}

// The page adds item sizes up across the whole scan, so a file with several names counts at
// the first item that holds it in scan order and nowhere else, in any category.
TEST_F(Scanner, OneScanCountsAFileWithSeveralNamesOnce)
{
    const std::string data = tree.sizedFile("cache/first/data", 3000);
    tree.sizedFile("cache/first/own", 2000);
    tree.folder("cache/second");
    tree.folder("trash");
    // Three more names for the same 3000-byte file: one inside second, one directly in cache as an
    // item of its own, one in the trash category.
    ASSERT_EQ(::link(data.c_str(), tree.path("cache/second/data").c_str()), 0);
    ASSERT_EQ(::link(data.c_str(), tree.path("cache/as-item").c_str()), 0);
    ASSERT_EQ(::link(data.c_str(), tree.path("trash/data").c_str()), 0);
    categoryFolders[0] = {tree.path("cache")};
    categoryFolders[4] = {tree.path("trash")};

    const JunkNodes nodes = scan();
    EXPECT_EQ(titles(*nodes[0]), (std::vector<std::string>{"as-item", "first", "second"})) << "every name is an item";
    uint64_t items = 0;
    for (const auto &item : nodes[0]->detailChildren)
        items += SizeText::parse(item->size);
    // Across the items of category 0 the shared file counts once: 3000 plus own's 2000, and the
    // other names add nothing.
    EXPECT_EQ(items, 3000u + 2000u);
    EXPECT_EQ(nodes[0]->size, "5.00 KB");
    // The trash name is still listed as an item, just sized zero.
    ASSERT_EQ(nodes[4]->detailChildren.size(), 1u);
    EXPECT_EQ(nodes[4]->size, "0.00 KB") << "counted in the first category already";
}

TEST_F(Scanner, AStopTakesEffectAtTheNextCategory)
{
    for (int i = 0; i < 6; ++i) {
        tree.sizedFile("c" + std::to_string(i) + "/item", 1000);
        categoryFolders[i] = {tree.path("c" + std::to_string(i))};
    }
    // Stopping while category 2 is being asked for leaves categories 0 and 1 scanned and 2 to 5
    // empty.
    onAsk = [this](int64_t index) {
        if (index == 2)
            stop = true;
    };
    const JunkNodes nodes = scan();
    EXPECT_EQ(nodes[0]->detailChildren.size(), 1u);
    EXPECT_EQ(nodes[1]->detailChildren.size(), 1u);
    for (int i = 2; i < 6; ++i) {
        EXPECT_TRUE(nodes[i]->detailChildren.empty()) << i;
        EXPECT_EQ(nodes[i]->size, "0.00 KB");
    }
    // A progress call still comes for every category, six in all, whether stopped or not.
    EXPECT_EQ(std::count_if(recorder->calls.begin(), recorder->calls.end(),
                            [](const std::string &call) { return call.rfind("progress:", 0) == 0; }),
              6);
}

TEST_F(Scanner, FifosAreSizedWithoutBeingOpened)
{
    tree.sizedFile("cache/app/a", 100);
    // Opening a FIFO for reading blocks until a writer appears, so the scan must size these
    // without opening them: one inside an item folder, one as an item, one given as a category
    // folder.
    ASSERT_EQ(mkfifo(tree.path("cache/app/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(tree.path("cache/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(tree.path("not-a-folder").c_str(), 0600), 0);
    categoryFolders[0] = {tree.path("cache"), tree.path("not-a-folder")};

    // On a worker, so that a scan that blocks fails the test instead of hanging it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Shared pointers keep the flag and the result alive for the worker's lambda even if the test
    // gives up first.
    auto nodes = std::make_shared<JunkNodes>();
    // Scans without a delegate; only the returned nodes are checked.
    platform::Dispatch::global([this, done, nodes] {
        *nodes = scanner.beginScan(stop);
        *done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // Polls every 5 ms for up to 5000 ms.
    while (!*done && timer.elapsed() < 5000)
        QThread::msleep(5);
    ASSERT_TRUE(*done) << "the scan blocked on a FIFO";
    // The FIFO given as a category folder adds nothing; cache/pipe is an item next to app.
    EXPECT_EQ(titles(*(*nodes)[0]), (std::vector<std::string>{"app", "pipe"}));
}

TEST(JunkRemover, TrashEntriesTakeTheirRecordAlong)
{
    ServicesScope scope;
    TempTree tree;
    FakeFolders fake(tree);
    const std::string trash = fake.roots.dataHome + "/Trash";
    JunkFileNode remover(platform::services().folders, AdminSession::shared());
    // An entry under files maps to the same name plus .trashinfo under info, both for the home
    // trash and for a .Trash-1000 folder on a mount.
    EXPECT_EQ(remover.trashInfoPath(trash + "/files/report.pdf"), trash + "/info/report.pdf.trashinfo");
    EXPECT_EQ(remover.trashInfoPath("/media/u/Stick/.Trash-1000/files/x"),
              "/media/u/Stick/.Trash-1000/info/x.trashinfo");
    // An empty string means no record: a .Trash-1001 folder, a files folder outside any trash, and
    // a files path with no entry name.
    EXPECT_EQ(remover.trashInfoPath("/media/u/Stick/.Trash-1001/files/x"), "");
    EXPECT_EQ(remover.trashInfoPath(fake.roots.cacheHome + "/files"), "");
    EXPECT_EQ(remover.trashInfoPath(trash + "/files/"), "");

    tree.sizedFile("home/u/.local/share/Trash/files/folder/inner", 5);
    tree.file("home/u/.local/share/Trash/info/folder.trashinfo", "[Trash Info]\n");
    tree.file("home/u/.local/share/Trash/info/other.trashinfo", "[Trash Info]\n");
    // A .Trash folder with a 1000 subfolder maps the same way as .Trash-1000.
    EXPECT_EQ(remover.trashInfoPath("/media/u/Stick/.Trash/1000/files/x"),
              "/media/u/Stick/.Trash/1000/info/x.trashinfo");
    // Removal works relative to a root opened on the trash's files folder, and the entry is named
    // by the device and inode that lstat reports.
    const auto root = platform::RemovalRoot::open(trash + "/files");
    ASSERT_TRUE(root);
    struct stat seen {};
    ASSERT_EQ(lstat((trash + "/files/folder").c_str(), &seen), 0);
    // The result here is false; afterwards folder and its folder.trashinfo record are both gone
    // while other.trashinfo stays.
    EXPECT_FALSE(remover.remove(*root, trash + "/files/folder", {seen.st_dev, seen.st_ino, std::nullopt, S_IFDIR}, {}));
    struct stat st {};
    EXPECT_NE(lstat((trash + "/files/folder").c_str(), &st), 0);
    EXPECT_NE(lstat((trash + "/info/folder.trashinfo").c_str(), &st), 0);
    EXPECT_EQ(lstat((trash + "/info/other.trashinfo").c_str(), &st), 0);
}
