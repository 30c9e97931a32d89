#include "internet/SafariSkippedNotice.h"

#include "shared/CommonUtilities.h"
#include "kit/PlainLabel.h"
#include "kit/HandCursorButton.h"
#include "kit/TextImageButton.h"
#include "platform/Bundle.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QUrl>

namespace {

constexpr int contentWidth = 540;
constexpr int contentHeight = 170;

} // namespace

SafariSkippedNotice::SafariSkippedNotice(QWidget *parent)
    : ShellDialog(parent), linkButton_(new HandCursorButton(contentView())), okButton_(new TextImageButton(contentView()))
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));

    QLabel *title = PlainLabel::make(contentView(), QRect(24, 20, contentWidth - 48, 22), 15, getColor(51, 51, 51, 1),
                                     Qt::AlignLeft | Qt::AlignVCenter, tr("Safari's data was left as it is."));
    PlainLabel::style(title, 15, getColor(51, 51, 51, 1), QFont::Bold);
    QLabel *text = PlainLabel::make(contentView(), QRect(24, 48, contentWidth - 48, 48), 13, getColor(123, 133, 148, 1),
                                    Qt::AlignLeft | Qt::AlignTop,
                                    tr("Pumicor cannot write to Safari's library folder, so Safari was skipped. "
                                       "The other browsers were cleaned."));
    text->setWordWrap(true);

    linkButton_->setText(tr("How to give access"));
    linkButton_->setGeometry(20, contentHeight - 24 - 28, 200, 28);
    connect(linkButton_, &QAbstractButton::clicked, this, &SafariSkippedNotice::linkButtonAction);

    okButton_->setGeometry(contentWidth - 24 - 96, contentHeight - 24 - 32, 96, 32);
    okButton_->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    okButton_->setTextWithName(tr("OK"));
    okButton_->setButtonEnabled(true);
    connect(okButton_, &QAbstractButton::clicked, this, &SafariSkippedNotice::closeWindow);
}

void SafariSkippedNotice::showEvent(QShowEvent *event)
{
    ShellDialog::showEvent(event);
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(250);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SafariSkippedNotice::linkButtonAction()
{
    platform::services().workspace->openUrl(QUrl::fromLocalFile(platform::Bundle::resourcesDir() + "/web/help.html"));
}
