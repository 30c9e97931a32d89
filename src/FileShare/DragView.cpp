/*
 * Passes every non-empty local path from a dropped URI list to the delegate in one call, and
 * reports clicks with a null sender.
 */
#include "FileShare/DragView.h"

bool DragView::takeFileNames(const QByteArray &uriList)
{
    std::vector<std::string> paths;
    for (std::string &path : localPaths(uriList)) {
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    if (dragDelegate_)
        dragDelegate_->viewDragAction(paths);
    // The drop is accepted even when no path survived; the delegate then gets an empty list.
    return true;
}

void DragView::clicked()
{
    if (dragDelegate_)
        dragDelegate_->selectFileButtonAction(nullptr);
}
