#include "duplicates/DuplicateCleanerPage.h"

#include "duplicates/DuplicateCleanerWork.h"

#include <QWidget>

DuplicateCleanerPage::DuplicateCleanerPage() : view_(new QWidget)
{
    view_->resize(kToolPageWidth, kToolPageHeight);
    isCanClick_ = true;
    // A child of the tool area, so it goes with the page.
    cleanerWork_ = new DuplicateCleanerWork(view_);
    cleanerWork_->setDelegate(this);
}

DuplicateCleanerPage::~DuplicateCleanerPage()
{
    if (cleanerWork_)
        cleanerWork_->setDelegate(nullptr);
    delete view_;
}

DuplicateCleanerWork *DuplicateCleanerPage::cleanerWork() const
{
    return cleanerWork_;
}

bool DuplicateCleanerPage::isCanClick() const
{
    return isCanClick_ && (!cleanerWork_ || cleanerWork_->isCanClick());
}

void DuplicateCleanerPage::show(QWidget *page)
{
    for (QWidget *each : {cleanerWork_->view(), cleanerWork_->progressageView(), cleanerWork_->detailView()})
        if (each != page)
            each->hide();
    page->setGeometry(view_->rect());
    page->show();
}

void DuplicateCleanerPage::changeToProgressView()
{
    show(cleanerWork_->progressageView());
}

void DuplicateCleanerPage::changeToDetailView()
{
    show(cleanerWork_->detailView());
}

void DuplicateCleanerPage::backButtonAction()
{
    show(cleanerWork_->view());
}
