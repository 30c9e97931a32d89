#pragma once

#include <memory>

struct NavigationItem;

// The column that a cell asks to select it.
class NavigationCellDelegate {
public:
    virtual ~NavigationCellDelegate() = default;
    virtual void selectCellView(const std::shared_ptr<NavigationItem> &) {}
};
