/*
 * Checks how autostart paths come out of file URLs, and how LoginItemList merges a fresh listing
 * into the rows it already shows. `pathsOf` and `listing` convert between items and (path, hidden)
 * pairs. The merge cases list the rows once, tick them by path, list again, then compare both the
 * rows and the ticked rows. The last test builds items from real files in the fixture tree.
 */
#include "AutostartFixture.h"

#include "startup/LoginItemList.h"

#include <gtest/gtest.h>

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
    // A localhost host is dropped, but a folder named localhost inside the path is kept. Percent
    // escapes are decoded once, so %2F turns into a slash and %25 into a single percent, and UTF-8
    // bytes pass through unchanged.
    const std::pair<const char *, std::string> cases[] = {
        {"file:///Applications/Mail.app/", "/Applications/Mail.app/"},
        {"file://localhost/Applications/Mail.app/", "/Applications/Mail.app/"},
        {"file:///home/u/localhost/run.sh", "/home/u/localhost/run.sh"},
        {"file:///tmp/a%20file:%2F%2Fb", "/tmp/a file://b"},
        {"file:///tmp/caf%C3%A9%25", "/tmp/caf\xC3\xA9%"},
    };
    for (const auto &[url, path] : cases)
        EXPECT_EQ(autostartPath(QUrl(QString::fromLatin1(url))), path) << url;
    // The round trip through `autostartFileUrl` has to keep the newline, the quotes, the dollar
    // sign and %U exactly as they were.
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
    // "failed read" merges an empty listing, which clears both the rows and the ticks. In "same
    // path twice" the two listed entries collapse into one row. In "one removed, one added" the
    // tick on /b goes away along with its row.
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
        // `toggleTick` takes a row index, so each ticked path is found by scanning the current
        // rows.
        for (const std::string &tick : c.ticked)
            for (size_t row = 0; row < list.allItems().size(); ++row)
                if (list.allItems()[row]->path == tick)
                    list.toggleTick(row);
        list.merge(listing(c.listing));
        EXPECT_EQ(pathsOf(list.allItems()), c.expectedRows) << c.what;
        EXPECT_EQ(pathsOf(list.deleteItems()), c.expectedTicks) << c.what;
    }

    // Row identity here means the Item pointer itself. The second listing marks /a hidden, and the
    // kept row shows that as `bIsSelected`.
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
        entry.url = autostartFileUrl(path);
        entries.push_back(entry);
    }
    // Four entries give three rows: the entry named msng yields no row. A desktop entry takes its
    // name and image from Name and Icon. A script is named by its file name. The folder keeps its
    // trailing slash in `path`, and each `subName` is the extension.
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
