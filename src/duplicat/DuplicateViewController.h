#pragma once

#include "duplicat/SameFileDeleteViewControllerDelegate.h"

#include "Public/ViewDelegate.h"

#include <QPointer>
#include <QWidget>

class SameFileDeleteViewController;

// Tool 2, the Duplicate Cleaner, as the page switcher knows it: the tool area, which shows
// the start, progress or review page of the controller that does the work.
class DuplicateViewController : public ViewDelegate, public SameFileDeleteViewControllerDelegate {
public:
    DuplicateViewController();
    ~DuplicateViewController() override;

    QWidget *getView() override { return view_; }
    int getViewID() const override { return 2; }
    bool isCanClick() const override;

    void changeToProgressView() override;
    void changeToDetailView() override;
    void backButtonAction() override;

    SameFileDeleteViewController *sameFileDeleteVC() const;

private:
    void show(QWidget *page);

    QPointer<QWidget> view_;
    QPointer<SameFileDeleteViewController> sameFileDeleteVC_;
    bool isCanClick_ = false;
};
