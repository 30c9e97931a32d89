/*
 * A notice that lists the lines left after a cleaning, under a bold title, with an OK button that
 * accepts it. The dialog's height follows the list, up to a maximum, and longer text scrolls
 * inside a fixed-width area.
 */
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

CleaningLeftNotice::CleaningLeftNotice(const QStringList &lines, QWidget *parent) : ShellDialog(parent)
{
    setWindowTitle(QStringLiteral("Pumicor"));
    QLabel *title =
        PlainLabel::make(contentView(), QRect(margin, 18, contentWidth - 2 * margin, 22), 15, getColor(51, 51, 51, 1),
                         Qt::AlignLeft | Qt::AlignVCenter, tr("Some browser data could not be cleaned."));
    // The label is styled a second time to make the title bold.
    PlainLabel::style(title, 15, getColor(51, 51, 51, 1), QFont::Bold);

    // Paths and database messages are shown as they are, never as markup.
    auto *linesLabel = new QLabel;
    linesLabel->setTextFormat(Qt::PlainText);
    linesLabel->setText(lines.join('\n'));
    linesLabel->setWordWrap(true);
    linesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlainLabel::style(linesLabel, 12, getColor(102, 102, 102, 1));
    const int listWidth = contentWidth - 2 * margin;
    // The text is kept 16 pixels narrower than the scroll area.
    linesLabel->setFixedWidth(listWidth - 16);
    // The height is fixed to the full wrapped text. Because the scroll area does not resize its
    // widget, this fixed size is what it scrolls over.
    linesLabel->setFixedHeight(linesLabel->heightForWidth(listWidth - 16));
    auto *scroll = new QScrollArea(contentView());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(linesLabel);
    // The visible list is at most 160 pixels high. For example, text 300 pixels high shows 160
    // pixels of it and scrolls the rest.
    const int listHeight = std::min(linesLabel->height(), mostListHeight);
    scroll->setGeometry(margin, 48, listWidth, listHeight);

    // The list starts at 48, followed by a 20-pixel gap, the 32-pixel button and the bottom
    // margin. With a 160-pixel list this gives 48 + 160 + 20 + 32 + 24 = 284.
    const int contentHeight = 48 + listHeight + 20 + 32 + margin;
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));
    auto *okButton = new TextImageButton(contentView());
    // The button's right and bottom edges sit one margin inside the content: x = 540 − 24 − 96 =
    // 420.
    okButton->setGeometry(contentWidth - margin - 96, contentHeight - margin - 32, 96, 32);
    okButton->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    okButton->setTextWithName(tr("OK"));
    okButton->setButtonEnabled(true);
    connect(okButton, &QAbstractButton::clicked, this, &QDialog::accept);
}
