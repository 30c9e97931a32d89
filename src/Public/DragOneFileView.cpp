/*
 * Drop area that offers to copy anything dragged over it. On a drop it reads the first entry of a
 * URI list and decodes it to a local path. It passes that path to the delegate only when it names
 * an existing folder. Non-empty TIFF image data is accepted but changes nothing but a repaint. A
 * left-button release inside the area calls the delegate's select-file action, and without a
 * delegate drops and clicks reach nothing further.
 */
#include "Public/DragOneFileView.h"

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
    // stat follows symbolic links, so a link to a folder counts as a folder. The empty string that
    // firstLocalPath returns on failure is rejected before any system call.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

DragOneFileView::DragOneFileView(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

std::string DragOneFileView::firstLocalPath(const QByteArray &uriList)
{
    // Blank lines and '#' comment lines of the URI list are skipped; the first other line decides
    // the result.
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Only the first entry counts, local or not.
        if (!line.startsWith("file:"))
            return {};
        QByteArray rest = line.mid(5);
        if (rest.startsWith("//")) {
            const qsizetype slash = rest.indexOf('/', 2);
            const QByteArray host = rest.mid(2, slash < 0 ? -1 : slash - 2);
            if (slash < 0 || !(host.isEmpty() || host == "localhost"))
                return {};
            rest = rest.mid(slash);
        }
        const QByteArray path = QByteArray::fromPercentEncoding(rest);
        // The decoded path must be absolute; anything else yields the empty string, which isFolder
        // rejects.
        return path.startsWith('/') ? path.toStdString() : std::string();
    }
    return {};
}

void DragOneFileView::dragEnterEvent(QDragEnterEvent *event)
{
    // The drag is accepted only if the source allows copying, and the action is then fixed to
    // copy.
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
    if (mime->hasFormat(TiffType)) {
        // An image dragged from an image editor is taken and has no effect.
        if (mime->data(TiffType).isEmpty()) {
            platform::log("Error: MyNSView performDragOperation zPasteboardData == nil");
            event->ignore();
            return;
        }
        update();
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (mime->hasFormat(FileNamesType)) {
        const std::string path = firstLocalPath(mime->data(FileNamesType));
        // A file, a missing path or a non-local URI is refused, so the source sees the drop fail.
        if (!isFolder(path)) {
            event->ignore();
            return;
        }
        viewDragAction(path);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        update();
        return;
    }
    platform::log("Error MyNSView performDragOperation");
    event->ignore();
}

void DragOneFileView::viewDragAction(const std::string &path)
{
    if (delegate_)
        delegate_->viewDragAction(path);
}

void DragOneFileView::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must land inside the widget, so pressing here and dragging out before releasing
    // does not trigger the action.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && delegate_)
        delegate_->selectFileButtonAction(nullptr);
    QWidget::mouseReleaseEvent(event);
}
