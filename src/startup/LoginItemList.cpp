/*
 * Turns autostart listings into shared rows and keeps the page's ticks across refreshes. Ticks
 * hold the same shared pointers as the rows, so merge keeps existing row objects and only updates
 * them, and tick lookups compare pointers, not paths.
 */
#include "startup/LoginItemList.h"

#include <algorithm>

std::vector<LoginItemList::Item> LoginItemList::itemsFor(const std::vector<LoginItem> &entries)
{
    std::vector<Item> items;
    for (const LoginItem &entry : entries) {
        Item item = LoginStartItem::constructLoginItem(autostartPath(entry.url), entry.hidden);
        if (item->name != QLatin1String("msng"))
            items.push_back(std::move(item));
    }
    return items;
}

void LoginItemList::merge(const std::vector<Item> &listing)
{
    const auto listed = [&listing](const Item &row) {
        return std::any_of(listing.begin(), listing.end(),
                           [&row](const Item &entry) { return entry->path == row->path; });
    };
    // Rows are matched by path. Dropping gone rows from the ticks as well keeps the ticks a subset
    // of the rows, which tickState's size comparison relies on.
    std::erase_if(allItems_, [&](const Item &row) { return !listed(row); });
    std::erase_if(deleteItems_, [&](const Item &row) { return !listed(row); });
    for (const Item &entry : listing) {
        bool shown = false;
        for (const Item &row : allItems_)
            if (row->path == entry->path) {
                // The existing row object is kept rather than replaced, so a tick on it survives
                // the refresh.
                row->bIsSelected = entry->bIsSelected;
                shown = true;
            }
        if (!shown)
            allItems_.push_back(entry);
    }
}

bool LoginItemList::isTicked(const Item &item) const
{
    return std::find(deleteItems_.begin(), deleteItems_.end(), item) != deleteItems_.end();
}

void LoginItemList::toggleTick(size_t row)
{
    if (row >= allItems_.size())
        return;
    const Item &item = allItems_[row];
    if (const auto at = std::find(deleteItems_.begin(), deleteItems_.end(), item); at != deleteItems_.end())
        deleteItems_.erase(at);
    else
        deleteItems_.push_back(item);
}

LoginItemList::TickState LoginItemList::tickState() const
{
    if (deleteItems_.empty())
        return NoneTicked;
    // With 3 rows, 3 ticks give AllTicked and 1 tick gives SomeTicked.
    return deleteItems_.size() == allItems_.size() ? AllTicked : SomeTicked;
}

bool LoginItemList::contains(const std::string &path) const
{
    return std::any_of(allItems_.begin(), allItems_.end(), [&path](const Item &row) { return row->path == path; });
}
