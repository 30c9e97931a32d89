/*
 * Builds a fixed 480 by 230 permission dialog, with the image on the left, a bold title and a
 * wrapped message on the right, and a Settings button at the bottom right. The constructor fills
 * in the texts and the image, then buildView lays everything out and centres the window.
 * openSetView is the Settings button's only action, and it depends on the reported system version.
 */
#include "kit/PermissionPrompt.h"

#include "kit/ClickSwallowingImage.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "platform/Bundle.h"
#include "platform/TitleBar.h"
#include "platform/Workspace.h"
#include "shared/LabelStyle.h"
#include "shared/SystemFacts.h"

#include <QLabel>

PermissionPrompt::PermissionPrompt(const QString &title, const QString &message, const QString &image,
                                   std::shared_ptr<platform::Workspace> workspace,
                                   std::shared_ptr<platform::SystemVersion> system, QWidget *parent)
    : ShellDialog(parent),
      titleLabel_(new QLabel(contentView())),
      messageLabel_(new QLabel(contentView())),
      imageView_(new ClickSwallowingImage(contentView())),
      settingsButton_(new TextImageButton(contentView())),
      workspace_(std::move(workspace)),
      system_(std::move(system))
{
    setWindowTitle(title);
    titleLabel_->setText(title);
    messageLabel_->setText(message);
    imageView_->setPixmap(platform::Bundle::image(image));
    buildView();
}

void PermissionPrompt::buildView()
{
    setContentSize(QSize(480, 230));
    titleBar()->setBarHeight(22);
    setTitleBarImage("bg_title_bar", QSize(480, 22));

    // setScaledContents stretches the image to this 96-point square whatever the file's size.
    imageView_->setGeometry(24, 24, 96, 96);
    imageView_->setScaledContents(true);

    // Text starts at x 140, 20 past the image's right edge at 120, and runs 316 wide so that it
    // ends 24 from the right.
    titleLabel_->setGeometry(140, 22, 316, 26);
    PlainLabel::style(titleLabel_, 17, getColor(51, 51, 51, 1), QFont::DemiBold);

    messageLabel_->setGeometry(140, 56, 316, 104);
    messageLabel_->setWordWrap(true);
    messageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlainLabel::style(messageLabel_, 13, getColor(102, 102, 102, 1));

    settingsButton_->setGeometry(360, 176, 96, 32);
    settingsButton_->setButtonEnabled(true);
    settingsButton_->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    settingsButton_->setTextWithName(tr("Settings"));
    connect(settingsButton_, &QAbstractButton::clicked, this, &PermissionPrompt::openSetView);
    // Centring comes last, after the content size is fixed, so the final window size is used.
    centerOnScreen();
}

// Versions compare as integers such as 1014, so any value at or above it opens the settings and a
// lower one does nothing.
void PermissionPrompt::openSetView()
{
    // The settings pages this prompt points to came with version 10.14 of the original
    // platform; this one reports a later version, so the settings always open.
    if (SystemFacts::versionNumber(*system_) >= 1014)
        workspace_->openSystemSettings();
}
