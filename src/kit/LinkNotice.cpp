/*
 * Builds a fixed-layout notice from a Content value and opens its page on request. The constructor
 * sizes the window and places the title, wrapped text, link button and OK button at absolute
 * positions worked out from the content size. It then wires the two buttons: the link button to
 * linkButtonAction and the OK button to closeWindow.
 */
#include "kit/LinkNotice.h"

#include "kit/HandCursorButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "platform/Bundle.h"
#include "platform/Workspace.h"
#include "shared/LabelStyle.h"

#include <QLabel>
#include <QUrl>

LinkNotice::LinkNotice(const Content &content, std::shared_ptr<platform::Workspace> workspace, QWidget *parent)
    : ShellDialog(parent),
      page_(content.page),
      workspace_(std::move(workspace)),
      linkButton_(new HandCursorButton(contentView())),
      okButton_(new TextImageButton(contentView()))
{
    const int width = content.size.width();
    const int height = content.size.height();
    setContentSize(content.size);
    setTitleBarImage("bg_title_bar", QSize(width, 22));

    // Title and text keep 24 points of margin on each side, hence width - 48.
    QLabel *title = PlainLabel::make(contentView(), QRect(24, 20, width - 48, 22), 15, getColor(51, 51, 51, 1),
                                     Qt::AlignLeft | Qt::AlignVCenter, content.title);
    PlainLabel::style(title, 15, getColor(51, 51, 51, 1), QFont::Bold);
    QLabel *text = PlainLabel::make(contentView(), QRect(24, 48, width - 48, content.textHeight), 13,
                                    getColor(123, 133, 148, 1), Qt::AlignLeft | Qt::AlignTop, content.text);
    text->setWordWrap(true);

    linkButton_->setText(content.link);
    // The link button sits 24 above the bottom edge, so for a height of 200 its top is at 148.
    linkButton_->setGeometry(20, height - 24 - 28, 200, 28);
    connect(linkButton_, &QAbstractButton::clicked, this, &LinkNotice::linkButtonAction);

    // The OK button is 96 wide and sits 24 in from the right and bottom edges, so in a 400x200
    // notice it spans x 280 to 376.
    okButton_->setGeometry(width - 24 - 96, height - 24 - 32, 96, 32);
    if (content.primaryOk)
        okButton_->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    else
        okButton_->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    okButton_->setTextWithName(tr("OK"));
    okButton_->setButtonEnabled(true);
    connect(okButton_, &QAbstractButton::clicked, this, &LinkNotice::closeWindow);
}

void LinkNotice::linkButtonAction()
{
    // page_ is appended after "/web/" as given, so it may name a subfolder, and it is opened as a
    // local file URL.
    workspace_->openUrl(QUrl::fromLocalFile(platform::Bundle::resourcesDir() + "/web/" + page_));
}
