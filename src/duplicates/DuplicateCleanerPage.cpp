/*
 * Owns one page model and three pages that share it, and presents them as a single tool area of
 * the tool page's size. Only one page is visible at a time. Each pageChanged from the model runs
 * showPage, which hides the other two pages and stretches the chosen one over the whole area.
 * canLeave refuses to leave while the model reports a deletion in progress.
 */
#include "duplicates/DuplicateCleanerPage.h"

#include "duplicates/DuplicatePageModel.h"
#include "duplicates/DuplicateProgressPage.h"
#include "duplicates/DuplicateReviewPage.h"
#include "duplicates/DuplicateStartPage.h"

// Each page is given *model_, so model_ has to be built before them, and it is declared first so
// that it is.
DuplicateCleanerPage::DuplicateCleanerPage(DuplicateCleanerDeps deps)
    : model_(std::make_unique<DuplicatePageModel>(std::move(deps))),
      view_(new QWidget),
      start_(new DuplicateStartPage(view_, *model_)),
      progress_(new DuplicateProgressPage(view_, *model_)),
      review_(new DuplicateReviewPage(view_, *model_))
{
    view_->resize(kToolPageWidth, kToolPageHeight);
    progress_->view()->hide();
    review_->view()->hide();
    QObject::connect(model_.get(), &DuplicatePageModel::pageChanged, view_, [this] { showPage(); });
}

DuplicateCleanerPage::~DuplicateCleanerPage()
{
    // The pages go first: they hold the model.
    delete view_;
}

bool DuplicateCleanerPage::canLeave() const
{
    return !model_->isDeleting();
}

void DuplicateCleanerPage::showPage()
{
    QWidget *shown = model_->page() == DuplicatePageModel::Page::Start      ? start_->view()
                     : model_->page() == DuplicatePageModel::Page::Progress ? progress_->view()
                                                                            : review_->view();
    for (QWidget *each : {start_->view(), progress_->view(), review_->view()})
        if (each != shown)
            each->hide();
    shown->setGeometry(view_->rect());
    shown->show();
}
