#pragma once

#include "duplicates/DuplicateCleanerDeps.h"

#include "kit/ToolController.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DuplicatePageModel;
class DuplicateProgressPage;
class DuplicateReviewPage;
class DuplicateStartPage;

// Tool 2, the Duplicate Cleaner, as the page switcher knows it: the tool area, which shows
// the start, progress or review page as its model says.
class DuplicateCleanerPage : public ToolController {
public:
    explicit DuplicateCleanerPage(DuplicateCleanerDeps deps = {});
    ~DuplicateCleanerPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return 2; }
    bool canLeave() const override;

    DuplicatePageModel &model() const { return *model_; }

private:
    void showPage();

    std::unique_ptr<DuplicatePageModel> model_;
    QPointer<QWidget> view_;
    DuplicateStartPage *start_;
    DuplicateProgressPage *progress_;
    DuplicateReviewPage *review_;
};
