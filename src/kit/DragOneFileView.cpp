/*
 * Handles drops and clicks on the start page's folder target. dragEnterEvent accepts any drag that
 * offers a copy, and dropEvent then decides by format. An image drop is accepted with no effect.
 * For a text/uri-list, only the first entry is passed to the delegate's viewDragAction, and only
 * when it is an existing folder. A left-button release inside the widget reaches the delegate's
 * selectFileButtonAction.
 */
#include "kit/DragOneFileView.h"

#include "platform/Log.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <sys/stat.h>

namespace {

const QString TiffType = "image/tiff";
const QString FileNamesType = "text/uri-list";

bool isFolder(const std::string &path)
{
    struct stat info {};
    // An empty path is refused before stat. stat follows symbolic links, so a link to a folder
    // counts as a folder.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

DragOneFileView::DragOneFileView(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

std::vector<std::string> DragOneFileView::localPaths(const QByteArray &uriList)
{
    std::vector<std::string> paths;
    for (QByteArray line : uriList.split('\n')) {
        // Trimming drops the carriage return of CRLF lines. Lines starting with '#' are comments
        // in a uri-list and take no slot.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        std::string &path = paths.emplace_back();
        if (!line.startsWith("file:"))
            continue;
        QByteArray rest = line.mid(5);
        if (rest.startsWith("//")) {
            const qsizetype slash = rest.indexOf('/', 2);
            const QByteArray host = rest.mid(2, slash < 0 ? -1 : slash - 2);
            if (slash < 0 || !(host.isEmpty() || host == "localhost"))
                continue;
            rest = rest.mid(slash);
        }
        // Percent-decoding yields raw bytes, so "%20" becomes a space and names that are not UTF-8
        // survive. Only absolute results are kept.
        const QByteArray decoded = QByteArray::fromPercentEncoding(rest);
        if (decoded.startsWith('/'))
            path = decoded.toStdString();
    }
    return paths;
}

std::string DragOneFileView::firstLocalPath(const QByteArray &uriList)
{
    // Only the first entry counts, local or not.
    const std::vector<std::string> paths = localPaths(uriList);
    // An empty result gives an empty path, which isFolder refuses.
    return paths.empty() ? std::string() : paths.front();
}

bool DragOneFileView::takeFileNames(const QByteArray &uriList)
{
    const std::string path = firstLocalPath(uriList);
    if (!isFolder(path))
        return false;
    viewDragAction(path);
    return true;
}

void DragOneFileView::clicked()
{
    if (delegate_)
        delegate_->selectFileButtonAction(nullptr);
}

void DragOneFileView::dragEnterEvent(QDragEnterEvent *event)
{
    // Acceptance here ignores the contents; refusal comes later, in dropEvent.
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DragOneFileView::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    // The image format is checked first, so a drop offering both an image and file names counts as
    // an image.
    if (mime->hasFormat(TiffType)) {
        // An image dragged from an image editor is taken and has no effect.
        if (mime->data(TiffType).isEmpty()) {
            platform::log("Error: MyNSView performDragOperation zPasteboardData == nil: the dropped image is empty");
            event->ignore();
            return;
        }
        update();
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (mime->hasFormat(FileNamesType)) {
        if (!takeFileNames(mime->data(FileNamesType))) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        update();
        return;
    }
    platform::log("Error MyNSView performDragOperation: the drop holds neither file names nor an image ("
                  + mime->formats().join(", ") + ")");
    event->ignore();
}

void DragOneFileView::viewDragAction(const std::string &path)
{
    if (delegate_)
        delegate_->viewDragAction(path);
}

void DragOneFileView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release inside the widget counts, so pressing and then dragging out cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        clicked();
    QWidget::mouseReleaseEvent(event);
}
