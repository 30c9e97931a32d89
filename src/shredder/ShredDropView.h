#pragma once

#include "kit/DragOneFileView.h"

#include <string>
#include <vector>

// What the owner of the File Shredder's drop targets hears. The defaults do nothing.
class ShredDropViewDelegate {
public:
    virtual ~ShredDropViewDelegate() = default;
    // The dropped local paths, in order, as the file system spells them.
    virtual void viewDragAction(const std::vector<std::string> &) {}
    // The target was clicked. The sender is always null.
    virtual void selectFileButtonAction(QObject *) {}
};

// A drop target that takes every dropped file and folder at once.
class ShredDropView : public DragOneFileView {
    Q_OBJECT
public:
    explicit ShredDropView(QWidget *parent = nullptr) : DragOneFileView(parent) {}

    ShredDropViewDelegate *dragDelegate() const { return dragDelegate_; }
    void setDragDelegate(ShredDropViewDelegate *delegate) { dragDelegate_ = delegate; }

protected:
    bool takeFileNames(const QByteArray &uriList) override;
    void clicked() override;

private:
    ShredDropViewDelegate *dragDelegate_ = nullptr;
};
