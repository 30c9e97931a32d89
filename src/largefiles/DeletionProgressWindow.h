#pragma once

#include "platform/Clock.h"
#include "platform/ShellDialog.h"

#include <memory>

class ProgressCreep;
class QLabel;
class BarProgressView;
class TextImageButton;

// What the owner of the deletion's progress window hears. The defaults do nothing.
class DeletionProgressWindowDelegate {
public:
    virtual ~DeletionProgressWindowDelegate() = default;
    // The user asked to stop (Stop, or closing the window).
    virtual void stopRemove() {}
    // The deletion reported its end; the window is closed.
    virtual void removeEnd() {}
};

// The modal window that shows the Large File Cleaner's deletion: a bar, the path in hand and
// Stop. It closes itself when the deletion reports 100.
class DeletionProgressWindow : public platform::ShellDialog {
    Q_OBJECT
public:
    explicit DeletionProgressWindow(std::shared_ptr<platform::Clock> clock, QWidget *parent = nullptr);

    void setDelegate(DeletionProgressWindowDelegate *delegate) { delegate_ = delegate; }

    // Integer percentage and the path in hand; at 100 the window closes and the delegate
    // hears removeEnd, once, even when the user closed the window before.
    void changeProgressValue(int percent, const QString &path);

public slots:
    void stopButtonAction();
    // Closing the window stops the deletion rather than leave it running unseen.
    void closeWindow() override;

private:
    void buildWindow();

    QLabel *titleLabel_;
    QLabel *pathLabel_;
    BarProgressView *progressView_;
    TextImageButton *stopButton_;
    ProgressCreep *creep_;
    DeletionProgressWindowDelegate *delegate_ = nullptr;
    int lastPercent_ = 0;
    bool ended_ = false;
};
