#pragma once

#include "platform/ShellDialog.h"

class QLabel;
class BarProgressView;
class TextImageButton;

// What the owner of a Shred's window hears. The defaults do nothing.
class ShredProgressWindowDelegate {
public:
    virtual ~ShredProgressWindowDelegate() = default;
    // The user confirmed: start the run.
    virtual void doDeleteButtonClick() {}
    // The user pressed Stop.
    virtual void cancelShred() {}
};

// The window of one Shred: the confirmation, then the run's progress with the path in hand
// and Stop, then a success or a failure view with OK. One window per Shred.
class ShredProgressWindow : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit ShredProgressWindow(QWidget *parent = nullptr);

    void setDelegate(ShredProgressWindowDelegate *delegate) { delegate_ = delegate; }

    QWidget *makeSureView() const { return makeSureView_; }
    QWidget *progressBlowView() const { return progressBlowView_; }
    QWidget *successBlowView() const { return successBlowView_; }
    QWidget *failBlowView() const { return failBlowView_; }
    QLabel *eraserType() const { return eraserType_; }
    QLabel *titleLabel() const { return titleLabel_; }
    QLabel *shredNodeLabel() const { return shredNodeLabel_; }
    QLabel *pathLabel() const { return pathLabel_; }
    QLabel *cancelNodeLabel() const { return cancelNodeLabel_; }
    QLabel *failedItemLabel() const { return failedItemLabel_; }
    // What will be shredded, on the confirmation.
    QLabel *summaryLabel() const { return summaryLabel_; }
    // What the end views add to their text: the items left and the links removed.
    QLabel *successNoteLabel() const { return successNoteLabel_; }
    QLabel *failNoteLabel() const { return failNoteLabel_; }
    BarProgressView *progressView() const { return progressView_; }
    int progressValue() const { return progressValue_; }
    TextImageButton *cancelButton() const { return cancelButton_; }
    TextImageButton *yesButton() const { return yesButton_; }
    TextImageButton *stopButton() const { return stopButton_; }
    TextImageButton *successOkButton() const { return successOkButton_; }
    TextImageButton *failOkButton() const { return failOkButton_; }

    void setSummary(const QString &text);
    void setEndNote(const QString &text);
    // The passes the run will make, shown on the confirmation.
    void setEraserType(int passes);
    void changeProgressValue(int percent, const QString &path);
    void showProgressView();
    void showSeccView();
    void showFailView();

public slots:
    void cancelButtonAction();
    void beginToDelete();
    void stopButtonAction();
    void okButtonAction();
    // During the run, closing the window means Stop: the window stays until the run has ended.
    void closeWindow() override;
    void reject() override;

private:
    void buildWindow();
    void showOnly(QWidget *view);
    QWidget *makeView();
    TextImageButton *makeButton(QWidget *view, int right, const QString &image, const QString &text);

    QLabel *titleLabel_;
    QWidget *makeSureView_;
    QWidget *progressBlowView_;
    QWidget *successBlowView_;
    QWidget *failBlowView_;
    QLabel *eraserType_ = nullptr;
    QLabel *shredNodeLabel_ = nullptr;
    QLabel *pathLabel_ = nullptr;
    QLabel *cancelNodeLabel_ = nullptr;
    QLabel *failedItemLabel_ = nullptr;
    QLabel *summaryLabel_ = nullptr;
    QLabel *successNoteLabel_ = nullptr;
    QLabel *failNoteLabel_ = nullptr;
    BarProgressView *progressView_ = nullptr;
    int progressValue_ = 0;
    TextImageButton *cancelButton_ = nullptr;
    TextImageButton *yesButton_ = nullptr;
    TextImageButton *stopButton_ = nullptr;
    TextImageButton *successOkButton_ = nullptr;
    TextImageButton *failOkButton_ = nullptr;
    ShredProgressWindowDelegate *delegate_ = nullptr;
};
