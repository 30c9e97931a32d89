/*
 * Declares the First Aid question dialog and the delegate it reports to. Both delegate methods
 * default to doing nothing, so an implementer may override just one.
 */
#pragma once

#include "platform/ShellDialog.h"

class QLabel;
class TextImageButton;

class FirstAidDialogDelegate {
public:
    virtual ~FirstAidDialogDelegate() = default;
    virtual void checkDiskAction() {}
    virtual void repairDiskAction() {}
};

// "Run First Aid on '<name>'?": verify, repair ("Run") or cancel.
class FirstAidDialog : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit FirstAidDialog(QWidget *parent = nullptr);

    void setDelegate(FirstAidDialogDelegate *delegate) { delegate_ = delegate; }
    void changeAidDiskName(const QString &name);

    QLabel *topLabel() const { return topLabel_; }
    TextImageButton *cancelBut() const { return cancelBut_; }
    TextImageButton *checkBut() const { return checkBut_; }
    TextImageButton *repairBut() const { return repairBut_; }

    void checkButAction();
    void repairButAction();

private:
    // Not owned; while it is null, Verify and Run only close the window.
    FirstAidDialogDelegate *delegate_ = nullptr;
    QLabel *topLabel_;
    TextImageButton *cancelBut_;
    TextImageButton *checkBut_;
    TextImageButton *repairBut_;
};
