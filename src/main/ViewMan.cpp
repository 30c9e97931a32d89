/*
 * Holds the page controllers in one process-wide registry and shows one page at a time by id.
 */
#include "main/ViewMan.h"

#include <QWidget>

ViewMan::ViewMan()
{
    viewObjs.reserve(9);
}

ViewMan *ViewMan::returnViewMan()
{
    static ViewMan *instance = new ViewMan; // lives as long as the process, like its tools
    return instance;
}

void ViewMan::addView(std::unique_ptr<ViewDelegate> controller)
{
    // A null controller is ignored.
    if (controller)
        viewObjs.push_back(std::move(controller));
}

void ViewMan::removeAll()
{
    viewObjs.clear();
}

void ViewMan::showView(int id)
{
    // A page whose id differs is hidden. A controller without a view is skipped.
    for (const auto &controller : viewObjs)
        if (QWidget *page = controller->getView())
            page->setVisible(controller->getViewID() == id);
}

// The id is unused. Any controller that refuses blocks every click, and with no controllers clicks
// are allowed.
bool ViewMan::checkCanClick(int) const
{
    for (const auto &controller : viewObjs)
        if (!controller->isCanClick())
            return false;
    return true;
}
