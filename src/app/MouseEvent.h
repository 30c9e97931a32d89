#pragma once

#include <memory>

struct NavigationItem;

// The controller that a cell's view tells about a click.
class MouseEvent {
public:
    virtual ~MouseEvent() = default;
    virtual void mouseDown(const std::shared_ptr<NavigationItem> &) {}
};
