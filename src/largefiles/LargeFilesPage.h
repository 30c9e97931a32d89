#pragma once

#include "kit/ToolController.h"
#include "largefiles/LargeFileCleanerDeps.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class LargeFilesListPage;
class LargeFilesPageModel;
class LargeFilesStartPage;

// Tool 3, the Large File Cleaner: its page shows either the start page or the list page, as
// its page model says; the model and both pages are kept for the whole run.
class LargeFilesPage : public ToolController {
public:
    static constexpr int viewID = 3;

    explicit LargeFilesPage(LargeFileCleanerDeps deps = {});
    ~LargeFilesPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }
    // A scan never holds navigation, and a deletion runs under a modal window.
    bool canLeave() const override { return true; }

    LargeFilesPageModel &model() const { return *model_; }

private:
    void showPage();

    std::unique_ptr<LargeFilesPageModel> model_;
    QPointer<QWidget> view_;
    LargeFilesStartPage *start_;
    LargeFilesListPage *list_;
};
