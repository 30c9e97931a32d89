#pragma once

#include <QWidget>

#include <string>
#include <vector>

// What the owner of a folder drop target hears.
class DragOneFileViewDelegate {
public:
    virtual ~DragOneFileViewDelegate() = default;
    // A folder was dropped; its path as the file system spells it.
    virtual void viewDragAction(const std::string &) {}
    // The target was clicked: the owner opens its folder chooser. The sender is always null.
    virtual void selectFileButtonAction(QObject *) {}
};

// The start page's drop target: takes the first of the dropped paths when it is a folder,
// and reports a click. Draws nothing; the page places its own picture and texts.
class DragOneFileView : public QWidget {
    Q_OBJECT
public:
    explicit DragOneFileView(QWidget *parent = nullptr);

    DragOneFileViewDelegate *delegate() const { return delegate_; }
    void setDelegate(DragOneFileViewDelegate *delegate) { delegate_ = delegate; }

    void viewDragAction(const std::string &path);

    // The first local path of a text/uri-list, as raw bytes (names need not be UTF-8);
    // empty when the list names no local file.
    static std::string firstLocalPath(const QByteArray &uriList);
    // Every entry of a text/uri-list in order, as raw bytes; empty for an entry that names no
    // local file.
    static std::vector<std::string> localPaths(const QByteArray &uriList);

protected:
    // Takes the dropped file names; false refuses the drop. This target takes the first
    // entry when it is a folder.
    virtual bool takeFileNames(const QByteArray &uriList);
    virtual void clicked();

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    DragOneFileViewDelegate *delegate_ = nullptr;
};
