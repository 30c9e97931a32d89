#pragma once

#include "kit/CustomOutlineView.h"

class QMouseEvent;

// What the owner of a NewOutlineView hears.
class NewOutlineViewDelegate {
public:
    virtual ~NewOutlineViewDelegate() = default;
    // The right mouse button was released over the outline.
    virtual void listRightMouseDown(QMouseEvent *) {}
};

// The outline of the Duplicate Cleaner's and the Large File Cleaner's results: the flat
// outline that also reports right clicks to its owner.
class NewOutlineView : public CustomOutlineView {
    Q_OBJECT
public:
    using CustomOutlineView::CustomOutlineView;

    NewOutlineViewDelegate *aDelegate() const { return aDelegate_; }
    void setADelegate(NewOutlineViewDelegate *delegate) { aDelegate_ = delegate; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    NewOutlineViewDelegate *aDelegate_ = nullptr;
};
