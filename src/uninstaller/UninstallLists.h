#pragma once

#include "uninstaller/UninstallItem.h"

#include <QString>

#include <array>
#include <vector>

// The Uninstaller page's lists: the full list and the ticked items of each type
// (0 applications, 1 widgets, 2 plug-ins), the type shown and the rows shown (the type's
// full list, or the part of it the search text matches). Ticks keep the order of ticking and
// refer to the very items of the full lists. Main thread only.
class UninstallLists {
public:
    enum Type { Applications = 0, Widgets = 1, Plugins = 2 };
    enum class SortColumn { Name, Size };

    int appsType() const { return appsType_; }
    const std::vector<AppItem> &shownApps() const { return shownApps_; }
    const std::vector<AppItem> &fullList(int type) const { return full_[size_t(type)]; }
    const std::vector<AppItem> &ticked(int type) const { return ticked_[size_t(type)]; }
    const std::vector<AppItem> &ticked() const { return ticked(appsType_); }
    bool isTicked(const AppItem &item) const;

    // Shows another type; the search text is dropped.
    void setType(int type);
    // Appends a listed item; it is shown when its type is shown and no search hides it.
    void append(int type, AppItem item);
    // Whether an item of this type would be shown once appended.
    bool wouldShow(int type, const AppItem &item) const;
    // Empties a type's full list and its ticks (a new listing follows).
    void clear(int type);
    // Shows the items of the type whose lower-cased names contain the lower-cased text.
    void search(const QString &text);
    const QString &searchText() const { return searchText_; }

    void toggleTick(const AppItem &item);
    // Ticks exactly the shown rows, or unticks everything when every shown row is ticked.
    void selectAll();
    // Sorts the shown rows, descending at the first call and then alternating; returns
    // whether this sort was descending.
    bool sort(SortColumn column);

    // Drops the uninstalled items from the type's full list and its ticks; the rows shown are
    // those the search text still matches.
    void removeItems(const std::vector<AppItem> &items);

    // "   Applications(Total: %d items)" for applications, "   Items(Total: %d items)" else.
    QString headerTitle() const;
    // "Selected: n/m Items" with ticks, else "Total: m Item" or "Total: m Items".
    QString countText() const;

private:
    void showMatches();

    int appsType_ = Applications;
    std::array<std::vector<AppItem>, 3> full_;
    std::array<std::vector<AppItem>, 3> ticked_;
    std::vector<AppItem> shownApps_;
    QString searchText_;
    bool isSort_ = false; // the next sort: false descending
};
