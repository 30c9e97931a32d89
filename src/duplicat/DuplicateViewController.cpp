/*
 * Owns the tool area widget and a SameFileDeleteViewController created as its child, and acts as
 * that controller's delegate. When the controller asks, it fills the area with one of the
 * controller's three pages: start, progress or detail.
 */
#include "duplicat/DuplicateViewController.h"

#include "duplicat/SameFileDeleteViewController.h"

#include <QWidget>

DuplicateViewController::DuplicateViewController() : view_(new QWidget)
{
    view_->resize(kToolPageWidth, kToolPageHeight);
    isCanClick_ = true;
    // A child of the tool area, so it goes with the page.
    sameFileDeleteVC_ = new SameFileDeleteViewController(view_);
    sameFileDeleteVC_->setDelegate(this);
}

// Deleting view_ also deletes the child controller, so the delegate link is cut first. QPointer
// reads null if the child is already gone.
DuplicateViewController::~DuplicateViewController()
{
    if (sameFileDeleteVC_)
        sameFileDeleteVC_->setDelegate(nullptr);
    delete view_;
}

SameFileDeleteViewController *DuplicateViewController::sameFileDeleteVC() const
{
    return sameFileDeleteVC_;
}

// Both this object and the child must allow clicks. Once the child is gone, only the own flag
// counts.
bool DuplicateViewController::isCanClick() const
{
    return isCanClick_ && (!sameFileDeleteVC_ || sameFileDeleteVC_->isCanClick());
}

// Hides the other two pages and stretches the requested one over the whole tool area.
void DuplicateViewController::show(QWidget *page)
{
    for (QWidget *each : {sameFileDeleteVC_->view(), sameFileDeleteVC_->progressageView(), sameFileDeleteVC_->detailView()})
        if (each != page)
            each->hide();
    page->setGeometry(view_->rect());
    page->show();
}

void DuplicateViewController::changeToProgressView()
{
    show(sameFileDeleteVC_->progressageView());
}

void DuplicateViewController::changeToDetailView()
{
    show(sameFileDeleteVC_->detailView());
}

void DuplicateViewController::backButtonAction()
{
    show(sameFileDeleteVC_->view());
}
