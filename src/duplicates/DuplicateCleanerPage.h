#pragma once

#include "duplicates/DuplicateCleanerWorkDelegate.h"

#include "kit/ToolPage.h"

#include <QPointer>
#include <QWidget>

class DuplicateCleanerWork;

// Tool 2, the Duplicate Cleaner, as the page switcher knows it: the tool area, which shows
// the start, progress or review page of the controller that does the work.
class DuplicateCleanerPage : public ToolPage, public DuplicateCleanerWorkDelegate {
public:
    DuplicateCleanerPage();
    ~DuplicateCleanerPage() override;

    QWidget *getView() override { return view_; }
    int getViewID() const override { return 2; }
    bool isCanClick() const override;

    void changeToProgressView() override;
    void changeToDetailView() override;
    void backButtonAction() override;

    DuplicateCleanerWork *cleanerWork() const;

private:
    void show(QWidget *page);

    QPointer<QWidget> view_;
    QPointer<DuplicateCleanerWork> cleanerWork_;
    bool isCanClick_ = false;
};
