#pragma once

#include "startup/AutostartEntries.h"
#include "startup/LoginStartItem.h"

#include <memory>
#include <vector>

// The rows of the Startup Items page and which of them are ticked for removal, in ticking
// order. Lives on the main thread; the rows of a listing may be made anywhere.
class LoginItemList {
public:
    using Item = std::shared_ptr<LoginStartItem>;
    enum TickState { NoneTicked = 0, AllTicked = 1, SomeTicked = 2 };

    // The rows of a listing, in its order; an item named "msng" is never shown.
    static std::vector<Item> itemsFor(const std::vector<LoginItem> &entries);

    // Rows whose login item has gone leave (with their ticks), rows still listed take the
    // listing's hidden flag, and new login items are appended; the others keep their order.
    void merge(const std::vector<Item> &listing);

    const std::vector<Item> &allItems() const { return allItems_; }
    const std::vector<Item> &deleteItems() const { return deleteItems_; }
    bool isTicked(const Item &item) const;
    // Ticks an unticked row, unticks a ticked one.
    void toggleTick(size_t row);
    void tickAll() { deleteItems_ = allItems_; }
    void clearTicks() { deleteItems_.clear(); }
    TickState tickState() const;
    // Whether a row has that path.
    bool contains(const std::string &path) const;

private:
    std::vector<Item> allItems_;
    std::vector<Item> deleteItems_;
};
