#include "internet/CleaningLeftNotice.h"

#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"

#include <QLabel>
#include <QScrollArea>

#include <algorithm>

namespace {

constexpr int contentWidth = 540;
constexpr int margin = 24;
constexpr int mostListHeight = 160;

} // namespace

CleaningLeftNotice::CleaningLeftNotice(const QStringList &lines, QWidget *parent)
    : ShellDialog(parent), lines_(new QLabel), okButton_(new TextImageButton(contentView()))
{
    setWindowTitle(QStringLiteral("Pumicor"));
    QLabel *title =
        PlainLabel::make(contentView(), QRect(margin, 18, contentWidth - 2 * margin, 22), 15, getColor(51, 51, 51, 1),
                         Qt::AlignLeft | Qt::AlignVCenter, tr("Some browser data could not be cleaned."));
    PlainLabel::style(title, 15, getColor(51, 51, 51, 1), QFont::Bold);

    // Paths and database messages are shown as they are, never as markup.
    lines_->setTextFormat(Qt::PlainText);
    lines_->setText(lines.join('\n'));
    lines_->setWordWrap(true);
    lines_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlainLabel::style(lines_, 12, getColor(102, 102, 102, 1));
    const int listWidth = contentWidth - 2 * margin;
    lines_->setFixedWidth(listWidth - 16);
    lines_->setFixedHeight(lines_->heightForWidth(listWidth - 16));
    auto *scroll = new QScrollArea(contentView());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(lines_);
    const int listHeight = std::min(lines_->height(), mostListHeight);
    scroll->setGeometry(margin, 48, listWidth, listHeight);

    const int contentHeight = 48 + listHeight + 20 + 32 + margin;
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));
    okButton_->setGeometry(contentWidth - margin - 96, contentHeight - margin - 32, 96, 32);
    okButton_->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    okButton_->setTextWithName(tr("OK"));
    okButton_->setButtonEnabled(true);
    connect(okButton_, &QAbstractButton::clicked, this, &QDialog::accept);
}
