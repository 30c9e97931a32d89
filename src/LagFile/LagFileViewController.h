#pragma once

#include "LagFile/ListFileViewController.h"
#include "Public/ViewDelegate.h"

#include <QPointer>
#include <QWidget>

// Tool 3, the Large File Cleaner: its page shows either the start page or the list page of
// the ListFileViewController it holds for the whole run.
class LagFileViewController : public ViewDelegate, public ListFileViewControllerDelagate {
public:
    static constexpr int viewID = 3;

    LagFileViewController();
    ~LagFileViewController() override;

    QWidget *getView() override { return view_; }
    int getViewID() const override { return viewID; }
    // A scan never holds navigation, and a deletion runs under a modal window.
    bool isCanClick() const override { return true; }

    ListFileViewController *listFileVC() const { return listFileVC_; }

    void listFileBackButtonAction() override;
    void showDetailPage() override;

private:
    QPointer<QWidget> view_;
    ListFileViewController *listFileVC_;
};
