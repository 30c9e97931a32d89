/*
 * Owns the page model and a container widget holding the start and list pages, showing whichever
 * one the model's page names and switching again on each pageChanged.
 */
#include "largefiles/LargeFilesPage.h"

#include "largefiles/LargeFilesListPage.h"
#include "largefiles/LargeFilesPageModel.h"
#include "largefiles/LargeFilesStartPage.h"

LargeFilesPage::LargeFilesPage(LargeFileCleanerDeps deps)
    : model_(std::make_unique<LargeFilesPageModel>(std::move(deps))),
      view_(new QWidget),
      start_(new LargeFilesStartPage(view_, *model_)),
      list_(new LargeFilesListPage(view_, *model_))
{
    view_->resize(kToolPageWidth, kToolPageHeight);
    QObject::connect(model_.get(), &LargeFilesPageModel::pageChanged, view_, [this] { showPage(); });
    showPage();
}

LargeFilesPage::~LargeFilesPage()
{
    // The QPointer is null, and the delete does nothing, if the widget is already gone.
    delete view_;
}

void LargeFilesPage::showPage()
{
    const bool onList = model_->page() == LargeFilesPageModel::Page::List;
    QWidget *shown = onList ? list_->view() : start_->view();
    (onList ? start_->view() : list_->view())->hide();
    shown->setGeometry(view_->rect());
    shown->show();
}
