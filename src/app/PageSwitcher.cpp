#include "app/PageSwitcher.h"

#include <QWidget>

PageSwitcher::PageSwitcher()
{
    viewObjs.reserve(9);
}

PageSwitcher *PageSwitcher::returnViewMan()
{
    static PageSwitcher *instance = new PageSwitcher; // lives as long as the process, like its tools
    return instance;
}

void PageSwitcher::addView(std::unique_ptr<ToolController> controller)
{
    if (controller)
        viewObjs.push_back(std::move(controller));
}

void PageSwitcher::removeAll()
{
    viewObjs.clear();
}

void PageSwitcher::showView(int id)
{
    for (const auto &controller : viewObjs)
        if (QWidget *page = controller->pageWidget())
            page->setVisible(controller->toolId() == id);
}

bool PageSwitcher::checkCanClick(int) const
{
    for (const auto &controller : viewObjs)
        if (!controller->canLeave())
            return false;
    return true;
}
