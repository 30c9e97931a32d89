/*
 * Keeps a full list and a ticked list for each type, plus the shown rows of the current type. The
 * shown rows are rebuilt on a search, a removal or a type change. Ticks and shown rows hold the
 * same shared pointers as the full lists, so every std::find here compares pointers, not names.
 * Sorting reorders only the shown rows and flips direction on each call.
 */
#include "uninstaller/UninstallLists.h"

#include "shared/SizeText.h"

#include <algorithm>

bool UninstallLists::isTicked(const AppItem &item) const
{
    const auto &list = ticked();
    return std::find(list.begin(), list.end(), item) != list.end();
}

void UninstallLists::setType(int type)
{
    // A type outside 0 to 2 is pulled to the nearest end; for example, 5 shows plug-ins and -1
    // shows applications.
    appsType_ = std::clamp(type, int(Applications), int(Plugins));
    searchText_.clear();
    // With the search text dropped, the whole full list is shown without any matching.
    shownApps_ = full_[size_t(appsType_)];
}

void UninstallLists::append(int type, AppItem item)
{
    // The item always joins its type's full list, even when another type is shown.
    full_[size_t(type)].push_back(item);
    if (wouldShow(type, item))
        shownApps_.push_back(std::move(item));
}

bool UninstallLists::wouldShow(int type, const AppItem &item) const
{
    // An empty search text matches every name, since every string contains the empty string.
    return type == appsType_ && item->name.toLower().contains(searchText_.toLower());
}

void UninstallLists::clear(int type)
{
    full_[size_t(type)].clear();
    ticked_[size_t(type)].clear();
    // Only the shown type's rows are emptied; the rows of another type are not on screen.
    if (type == appsType_)
        shownApps_.clear();
}

void UninstallLists::search(const QString &text)
{
    searchText_ = text;
    showMatches();
}

void UninstallLists::showMatches()
{
    const QString lower = searchText_.toLower();
    shownApps_.clear();
    // The search text was lower-cased once above, so each name is lower-cased and compared to it.
    for (const AppItem &item : full_[size_t(appsType_)])
        if (lower.isEmpty() || item->name.toLower().contains(lower))
            shownApps_.push_back(item);
}

void UninstallLists::toggleTick(const AppItem &item)
{
    auto &list = ticked_[size_t(appsType_)];
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end())
        list.erase(found);
    else
        list.push_back(item);
}

void UninstallLists::selectAll()
{
    auto &list = ticked_[size_t(appsType_)];
    // The check goes by count. With 3 of 5 shown rows ticked, the ticks are cleared and all 5 are
    // ticked. With 5 of 5 ticked, the ticks are cleared and stay empty.
    const size_t n = list.size();
    list.clear();
    if (n != shownApps_.size())
        list = shownApps_;
}

bool UninstallLists::sort(SortColumn column)
{
    // isSort_ starts false, so the first call sorts descending, the second ascending, and so on.
    const bool descending = !isSort_;
    const auto key = [column](const AppItem &a, const AppItem &b) {
        if (column == SortColumn::Size)
            return SizeText::parse(a->size) < SizeText::parse(b->size);
        // A case-sensitive compare goes by UTF-16 code units, so "Zed" sorts before "apple".
        return a->name.compare(b->name, Qt::CaseSensitive) < 0;
    };
    if (descending)
        std::stable_sort(shownApps_.begin(), shownApps_.end(),
                         [&](const AppItem &a, const AppItem &b) { return key(b, a); });
    else
        std::stable_sort(shownApps_.begin(), shownApps_.end(), key);
    isSort_ = !isSort_;
    return descending;
}

void UninstallLists::removeItems(const std::vector<AppItem> &items)
{
    const auto gone = [&items](const AppItem &item) {
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    auto &full = full_[size_t(appsType_)];
    auto &ticks = ticked_[size_t(appsType_)];
    full.erase(std::remove_if(full.begin(), full.end(), gone), full.end());
    ticks.erase(std::remove_if(ticks.begin(), ticks.end(), gone), ticks.end());
    // The shown rows are rebuilt from the trimmed full list, so the search text still applies.
    showMatches();
}

QString UninstallLists::headerTitle() const
{
    // The total counts the shown rows, so a search lowers it.
    const int count = int(shownApps_.size());
    return appsType_ == Applications ? QStringLiteral("   Applications(Total: %1 items)").arg(count)
                                     : QStringLiteral("   Items(Total: %1 items)").arg(count);
}

QString UninstallLists::countText() const
{
    const int n = int(ticked().size());
    const int m = int(shownApps_.size());
    if (n > 0)
        return QStringLiteral("Selected: %1/%2 Items").arg(n).arg(m);
    // Fewer than two rows takes the singular, so an empty list reads "Total: 0 Item".
    return m < 2 ? QStringLiteral("Total: %1 Item").arg(m) : QStringLiteral("Total: %1 Items").arg(m);
}
