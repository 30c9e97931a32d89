/*
 * Hands a drop's non-empty local paths to the delegate and always accepts the drop; a click asks
 * it to choose files with no sender.
 */
#include "shredder/ShredDropView.h"

bool ShredDropView::takeFileNames(const QByteArray &uriList)
{
    std::vector<std::string> paths;
    for (std::string &path : localPaths(uriList)) {
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    if (dragDelegate_)
        dragDelegate_->viewDragAction(paths);
    return true;
}

void ShredDropView::clicked()
{
    if (dragDelegate_)
        dragDelegate_->selectFileButtonAction(nullptr);
}
