/*
 * Checks the UninstallLists model without any files. Items are made in memory, appended under a
 * type, and then driven through the label text, ticking, search, select-all, removal and sorting.
 * shownApps reflects the current type and search, and tick indexes refer to that shown list.
 */
#include "uninstaller/UninstallLists.h"

#include <gtest/gtest.h>

namespace {

// The path copies the name, so each test item has a distinct non-empty path.
AppItem named(const QString &name, const QString &size = QStringLiteral("0KB"))
{
    auto item = std::make_shared<UninstallItem>();
    item->name = name;
    item->path = name.toStdString();
    item->size = size;
    return item;
}

// Names run from "App 0" to "App count-1", appended in order.
UninstallLists withApplications(int count)
{
    UninstallLists lists;
    for (int i = 0; i < count; ++i)
        lists.append(UninstallLists::Applications, named(QStringLiteral("App %1").arg(i)));
    return lists;
}

std::vector<QString> shownNames(const UninstallLists &lists)
{
    std::vector<QString> names;
    for (const AppItem &item : lists.shownApps())
        names.push_back(item->name);
    return names;
}

} // namespace

// The label uses "Item" for 0 and 1 rows and "Items" from 2 up. Once a row is ticked it switches
// to "Selected: ticked/total".
TEST(UninstallListsTest, CountLabel)
{
    struct Case {
        int rows, ticked;
        const char *text;
    };
    const Case cases[] = {
        {0, 0, "Total: 0 Item"},
        {1, 0, "Total: 1 Item"},
        {7, 0, "Total: 7 Items"},
        {10, 3, "Selected: 3/10 Items"},
    };
    for (const Case &c : cases) {
        UninstallLists lists = withApplications(c.rows);
        // Ticks the first c.ticked shown rows, one at a time.
        for (int i = 0; i < c.ticked; ++i)
            lists.toggleTick(lists.shownApps()[size_t(i)]);
        EXPECT_EQ(lists.countText(), c.text);
    }
    UninstallLists lists = withApplications(2);
    EXPECT_EQ(lists.headerTitle(), "   Applications(Total: 2 items)");
    lists.setType(UninstallLists::Plugins);
    // Other types are titled "Items", and Plugins has no rows here.
    EXPECT_EQ(lists.headerTitle(), "   Items(Total: 0 items)");
}

TEST(UninstallListsTest, SearchTicksAndSelectAll)
{
    UninstallLists lists;
    for (const char *name : {"Firefox", "Files", "Gimp", "fish"})
        lists.append(UninstallLists::Applications, named(name));
    // Index 2 is Gimp, since rows are shown in append order before any sort.
    const AppItem gimp = lists.shownApps()[2];
    lists.toggleTick(gimp);

    // The search ignores case: "FI" also matches "fish" and leaves out "Gimp".
    lists.search("FI");
    EXPECT_EQ(shownNames(lists), (std::vector<QString>{"Firefox", "Files", "fish"}));
    lists.selectAll(); // some ticked: exactly the shown rows, the hidden tick dropped
    EXPECT_EQ(lists.ticked().size(), 3u);
    EXPECT_FALSE(lists.isTicked(gimp));
    lists.selectAll(); // all shown ticked: none
    EXPECT_TRUE(lists.ticked().empty());

    lists.search("");
    EXPECT_EQ(lists.shownApps().size(), 4u);
    lists.search("fi");
    lists.setType(UninstallLists::Widgets);
    lists.setType(UninstallLists::Applications);
    EXPECT_TRUE(lists.searchText().isEmpty()) << "switching the type clears the search";
    // With the search cleared, all four rows show again.
    EXPECT_EQ(lists.shownApps().size(), 4u);

    lists.toggleTick(lists.shownApps()[0]);
    lists.toggleTick(lists.shownApps()[1]);
    // Removing a ticked row also removes its tick, so two ticks become one.
    lists.removeItems({lists.shownApps()[0]});
    EXPECT_EQ(shownNames(lists), (std::vector<QString>{"Files", "Gimp", "fish"}));
    EXPECT_EQ(lists.ticked().size(), 1u);
}

// One direction flag is shared by both columns and flips on each call; sort returns the flag it
// used. True puts the largest first.
TEST(UninstallListsTest, OneDirectionFlagForBothColumns)
{
    UninstallLists lists;
    lists.append(UninstallLists::Applications, named("b", "2.00 MB"));
    lists.append(UninstallLists::Applications, named("a", "900.00 KB"));
    lists.append(UninstallLists::Applications, named("C", "1.00 GB"));

    // Sizes are compared by value with their units: 1.00 GB > 2.00 MB > 900.00 KB, although "900"
    // would come first as text.
    EXPECT_TRUE(lists.sort(UninstallLists::SortColumn::Size));
    EXPECT_EQ(shownNames(lists), (std::vector<QString>{"C", "b", "a"}));
    EXPECT_FALSE(lists.sort(UninstallLists::SortColumn::Name));
    EXPECT_EQ(shownNames(lists), (std::vector<QString>{"C", "a", "b"})) << "case-sensitive: capitals first";
    // The third call flips the flag back to true, so names come out in reverse: b, a, C.
    EXPECT_TRUE(lists.sort(UninstallLists::SortColumn::Name));
    EXPECT_EQ(shownNames(lists), (std::vector<QString>{"b", "a", "C"}));
}
