/*
 * Declares the First Aid confirmation dialog and the delegate that hears its choice. Without a
 * delegate, Verify and Run only close the dialog.
 */
#pragma once

#include "platform/ShellDialog.h"

class QLabel;
class TextImageButton;

// Both methods default to doing nothing, so a delegate overrides only what it needs.
class FristAidVCDelegate {
public:
    virtual ~FristAidVCDelegate() = default;
    virtual void checkDiskAction() {}
    virtual void repairDiskAction() {}
};

// "Run First Aid on '<name>'?": verify, repair ("Run") or cancel.
class FristAidViewController : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit FristAidViewController(QWidget *parent = nullptr);

    // The pointer is not owned; the delegate must outlive the dialog or be reset.
    void setDelegate(FristAidVCDelegate *delegate) { delegate_ = delegate; }
    void changeAidDiskName(const QString &name);

    QLabel *topLabel() const { return topLabel_; }
    TextImageButton *cancelBut() const { return cancelBut_; }
    TextImageButton *checkBut() const { return checkBut_; }
    TextImageButton *repairBut() const { return repairBut_; }

    void checkButAction();
    void repaireButAction();

private:
    FristAidVCDelegate *delegate_ = nullptr;
    QLabel *topLabel_;
    TextImageButton *cancelBut_;
    TextImageButton *checkBut_;
    TextImageButton *repairBut_;
};
