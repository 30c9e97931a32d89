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
};

// The modal window of an uninstall's removal: a bar and the path in hand, then the end view
// with what was freed, or the news that some files stayed, and OK. It cannot be closed while
// the removal runs.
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
    bool isEnded() const { return ended_; }

    // Whole percent and the path in hand; at 100 the end view shows.
    void changeProgressValue(int percent, const QString &path);
    // The end text for a removal that removed everything, with the megabytes freed.
    void changeLabel(const QString &megabytes);
    // The end text for a removal after which some items remain.
    void showPartialFailure();

public slots:
    void okButtonAction();
    // Does what OK does once the removal has ended; before, nothing.
    void closeWindow() override;
    void reject() override;

private:
    void windowDidLoad();

    QLabel *titleLabel_;
    QWidget *progressView_;
    BarProgressView *aProgressView_;
    QLabel *pathLabel_;
    QWidget *endView_;
    QLabel *messageLabel_;
    TextImageButton *okButton_;
    UninstallProgressDelegate *delegate_ = nullptr;
    bool ended_ = false;
};
