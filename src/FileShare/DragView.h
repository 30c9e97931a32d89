#pragma once

#include "Public/DragOneFileView.h"

#include <string>
#include <vector>

// What the owner of the File Shredder's drop targets hears. The defaults do nothing.
class DragViewDelegate {
public:
    virtual ~DragViewDelegate() = default;
    // The dropped local paths, in order, as the file system spells them.
    virtual void viewDragAction(const std::vector<std::string> &) {}
    // The target was clicked. The sender is always null.
    virtual void selectFileButtonAction(QObject *) {}
};

// A drop target that takes every dropped file and folder at once.
class DragView : public DragOneFileView {
    Q_OBJECT
public:
    explicit DragView(QWidget *parent = nullptr) : DragOneFileView(parent) {}

    DragViewDelegate *dragDelegate() const { return dragDelegate_; }
    void setDragDelegate(DragViewDelegate *delegate) { dragDelegate_ = delegate; }

protected:
    bool takeFileNames(const QByteArray &uriList) override;
    void clicked() override;

private:
    DragViewDelegate *dragDelegate_ = nullptr;
};
