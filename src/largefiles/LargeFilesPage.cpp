#include "largefiles/LargeFilesPage.h"

#include <QWidget>

LargeFilesPage::LargeFilesPage(LargeFileCleanerDeps deps)
    : view_(new QWidget), largeFilesWork_(new LargeFilesWork(view_, std::move(deps), view_))
{
    view_->resize(kToolPageWidth, kToolPageHeight);
    largeFilesWork_->setDelegate(this);
    listFileBackButtonAction();
}

LargeFilesPage::~LargeFilesPage()
{
    delete view_;
}

void LargeFilesPage::listFileBackButtonAction()
{
    largeFilesWork_->listView()->hide();
    largeFilesWork_->aLoadView()->setGeometry(view_->rect());
    largeFilesWork_->aLoadView()->show();
}

void LargeFilesPage::showDetailPage()
{
    largeFilesWork_->aLoadView()->hide();
    largeFilesWork_->listView()->setGeometry(view_->rect());
    largeFilesWork_->listView()->show();
}
