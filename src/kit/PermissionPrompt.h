#pragma once

#include "platform/ShellDialog.h"

#include <memory>

class QLabel;
class TextImageButton;

namespace platform {
class SystemVersion;
class Workspace;
} // namespace platform

// A small window that explains a permission Pumicor lacks and opens the desktop's settings on
// request. The caller makes one per showing and runs it with runModal(); it reports nothing.
class PermissionPrompt : public platform::ShellDialog {
    Q_OBJECT
public:
    QWidget *aWindow() { return this; }
    platform::TitleBar *titleBarView() const { return titleBar(); }
    QLabel *titleLabel() const { return titleLabel_; }
    QLabel *messageLabel() const { return messageLabel_; }
    TextImageButton *settingsButton() const { return settingsButton_; }

public slots:
    // Opens the desktop's settings; the prompt stays open.
    void openSetView();

protected:
    // `workspace` opens the settings on a system (`system`) that has the pages the prompt points to.
    PermissionPrompt(const QString &title, const QString &message, const QString &image,
                     std::shared_ptr<platform::Workspace> workspace, std::shared_ptr<platform::SystemVersion> system,
                     QWidget *parent);

private:
    void buildView();

    QLabel *titleLabel_;
    QLabel *messageLabel_;
    QLabel *imageView_;
    TextImageButton *settingsButton_;
    std::shared_ptr<platform::Workspace> workspace_;
    std::shared_ptr<platform::SystemVersion> system_;
};
