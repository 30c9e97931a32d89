/*
 * Holds the tool controllers in the order they were registered and shows or hides their pages by
 * tool id.
 */
#include "app/PageSwitcher.h"

#include <QWidget>

PageSwitcher::PageSwitcher()
{
    // Room for one controller per navigation cell.
    controllers_.reserve(9);
}

PageSwitcher *PageSwitcher::returnViewMan()
{
    static PageSwitcher *instance = new PageSwitcher; // lives as long as the process, like its tools
    return instance;
}

void PageSwitcher::addView(std::unique_ptr<ToolController> controller)
{
    if (controller)
        controllers_.push_back(std::move(controller));
}

void PageSwitcher::removeAll()
{
    controllers_.clear();
}

void PageSwitcher::showView(int id)
{
    // Controllers without a page are skipped, and an id that no controller has hides every page.
    for (const auto &controller : controllers_)
        if (QWidget *page = controller->pageWidget())
            page->setVisible(controller->toolId() == id);
}

bool PageSwitcher::checkCanClick(int) const
{
    for (const auto &controller : controllers_)
        if (!controller->canLeave())
            return false;
    return true;
}
