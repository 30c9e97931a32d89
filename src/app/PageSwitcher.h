#pragma once

#include "kit/ToolController.h"

#include <memory>
#include <vector>

// The page switcher: owns the tool controllers, shows one page at a time and says whether
// the user may leave the tool shown now.
class PageSwitcher {
public:
    PageSwitcher();

    // The process-wide switcher, made on the first call (on the main thread) and kept until
    // the process ends.
    static PageSwitcher *returnViewMan();

    // Registers a controller; a null one is ignored.
    void addView(std::unique_ptr<ToolController> controller);
    // Lets every controller go, and with it its page (the window that shows the pages is
    // about to go).
    void removeAll();
    // Shows the page of the tool `id` and hides every other.
    void showView(int id);
    // false as soon as one tool is busy, whichever cell was clicked (its own included).
    bool checkCanClick(int id) const;

    const std::vector<std::unique_ptr<ToolController>> &views() const { return controllers_; }

private:
    std::vector<std::unique_ptr<ToolController>> controllers_;
};
