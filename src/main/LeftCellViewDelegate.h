#pragma once

#include <memory>

struct LeftCellItem;

// The column that a cell asks to select it.
class LeftCellViewDelegate {
public:
    virtual ~LeftCellViewDelegate() = default;
    virtual void selectCellView(const std::shared_ptr<LeftCellItem> &) {}
};
