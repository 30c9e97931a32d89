#include "shredder/NtfsRefusedNotice.h"

#include "shared/CommonUtilities.h"
#include "kit/PlainLabel.h"
#include "kit/HandCursorButton.h"
#include "kit/TextImageButton.h"
#include "platform/Bundle.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QLabel>
#include <QUrl>

namespace {

constexpr int contentWidth = 491;
constexpr int contentHeight = 160;

} // namespace

NtfsRefusedNotice::NtfsRefusedNotice(QWidget *parent)
    : ShellDialog(parent), linkButton_(new HandCursorButton(contentView())), yesButton_(new TextImageButton(contentView()))
{
    windowDidLoad();
}

void NtfsRefusedNotice::windowDidLoad()
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));
    centerOnScreen();

    QLabel *title = PlainLabel::make(contentView(), QRect(24, 20, contentWidth - 48, 22), 15, getColor(51, 51, 51, 1),
                                     Qt::AlignLeft | Qt::AlignVCenter, tr("Items on an NTFS volume cannot be shredded."));
    PlainLabel::style(title, 15, getColor(51, 51, 51, 1), QFont::Bold);
    QLabel *text = PlainLabel::make(contentView(), QRect(24, 48, contentWidth - 48, 40), 13, getColor(123, 133, 148, 1),
                                    Qt::AlignLeft | Qt::AlignTop,
                                    tr("Writing over a file on this kind of volume does not reliably reach the "
                                       "data it held, so nothing was added."));
    text->setWordWrap(true);

    linkButton_->setText(tr("Contact the support team"));
    linkButton_->setGeometry(20, contentHeight - 24 - 28, 200, 28);
    connect(linkButton_, &QAbstractButton::clicked, this, &NtfsRefusedNotice::supportTeamLinkAction);

    yesButton_->setGeometry(contentWidth - 24 - 96, contentHeight - 24 - 32, 96, 32);
    yesButton_->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    yesButton_->setTextWithName(tr("OK"));
    yesButton_->setButtonEnabled(true);
    connect(yesButton_, &QAbstractButton::clicked, this, &NtfsRefusedNotice::okButtonAction);
}

void NtfsRefusedNotice::okButtonAction()
{
    closeWindow();
}

void NtfsRefusedNotice::supportTeamLinkAction()
{
    platform::services().workspace->openUrl(QUrl::fromLocalFile(platform::Bundle::resourcesDir() + "/web/support.html"));
}
