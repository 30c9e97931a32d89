#pragma once

#include "platform/ShellDialog.h"

class QLabel;
class BarProgressView;
class TextImageButton;

// What the owner of the uninstall's progress window hears.
class UninstallProgressDelegate {
public:
    virtual ~UninstallProgressDelegate() = default;
    // OK, or the close button, once the removal has ended.
    virtual void uninstallEnd() {}
    // Stop, or the close button, while the removal runs: it ends after the item in hand.
    virtual void stopRemoval() {}
};

// The modal window of an uninstall's removal: a bar and the item being removed, with Stop,
// then the end view with what was freed, or what stayed and why, and OK. Closing it while the
// removal runs stops the removal after the item in hand; the window stays until it has ended.
class UninstallProgressWindow : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit UninstallProgressWindow(QWidget *parent = nullptr);

    void setDelegate(UninstallProgressDelegate *delegate) { delegate_ = delegate; }
    BarProgressView *aProgressView() const { return aProgressView_; }
    QLabel *pathLabel() const { return pathLabel_; }
    QLabel *messageLabel() const { return messageLabel_; }
    QWidget *endView() const { return endView_; }
    QWidget *progressView() const { return progressView_; }
    TextImageButton *okButton() const { return okButton_; }
    TextImageButton *stopButton() const { return stopButton_; }
    bool isEnded() const { return ended_; }

    // Whole percent done and the path of the item being removed.
    void changeProgressValue(int percent, const QString &path);
    // The end view after a removal that removed everything, with the megabytes freed.
    void changeLabel(const QString &megabytes);
    // The end view after a removal that left something, with what stayed and why.
    void showSummary(const QString &summary, const QString &megabytes);

public slots:
    void okButtonAction();
    void stopButtonAction();
    // Does what OK does once the removal has ended; before, nothing.
    void closeWindow() override;
    void reject() override;

private:
    void buildWindow();
    void showEnd(const QString &title);

    QLabel *titleLabel_;
    QWidget *progressView_;
    BarProgressView *aProgressView_;
    QLabel *pathLabel_;
    QWidget *endView_;
    QLabel *messageLabel_;
    TextImageButton *okButton_;
    TextImageButton *stopButton_;
    UninstallProgressDelegate *delegate_ = nullptr;
    bool ended_ = false;
    bool stopping_ = false;
};
