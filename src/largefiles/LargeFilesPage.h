#pragma once

#include "kit/ToolController.h"
#include "largefiles/LargeFilesWork.h"

#include <QPointer>
#include <QWidget>

// Tool 3, the Large File Cleaner: its page shows either the start page or the list page of
// the LargeFilesWork it holds for the whole run.
class LargeFilesPage : public ToolController, public LargeFilesWorkDelegate {
public:
    static constexpr int viewID = 3;

    explicit LargeFilesPage(LargeFileCleanerDeps deps = {});
    ~LargeFilesPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }
    // A scan never holds navigation, and a deletion runs under a modal window.
    bool canLeave() const override { return true; }

    LargeFilesWork *largeFilesWork() const { return largeFilesWork_; }

    void listFileBackButtonAction() override;
    void showDetailPage() override;

private:
    QPointer<QWidget> view_;
    LargeFilesWork *largeFilesWork_;
};
