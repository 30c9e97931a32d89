/*
 * Builds the window that shows a First Aid run. Each piece of output becomes a list row whose
 * height is measured with QTextLayout to match the list's wrapping, and a bar moves on with each
 * piece until the end marker enables Complete. The delegate hears which way the window closed:
 * Complete, Unmount and Verify, or any other close.
 */
#include "disks/FirstAidOutputDialog.h"

#include "disks/DiskDialogButton.h"
#include "disks/FirstAidProgressView.h"
#include "kit/ListLook.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"

#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

#include <algorithm>

namespace {

constexpr int contentWidth = 491;
constexpr int contentHeight = 360;

} // namespace

FirstAidOutputDialog::FirstAidOutputDialog(const QString &volumeName, QWidget *parent) : ShellDialog(parent)
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 28));
    nodeLabel_ = PlainLabel::make(contentView(), QRect(20, 14, contentWidth - 40, 22), 15, getColor(51, 51, 51, 1),
                                  Qt::AlignLeft | Qt::AlignVCenter, tr("First Aid on '%1'").arg(volumeName));
    PlainLabel::style(nodeLabel_, 15, getColor(51, 51, 51, 1), QFont::Bold);

    showTableView_ = new QListWidget(contentView());
    showTableView_->setGeometry(20, 44, contentWidth - 40, 220);
    showTableView_->setWordWrap(true);
    showTableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    showTableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went would change the width rows were measured for.
    showTableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    showTableView_->setTextElideMode(Qt::ElideNone);
    showTableView_->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #e4e5ed; background: white; }"));
    // The lists' own look: under a style sheet the list would take the desktop's colours.
    ListLook::apply(showTableView_);
    QFont font = showTableView_->font();
    font.setPixelSize(12);
    showTableView_->setFont(font);

    progress_ = new FirstAidProgressView(contentView());
    progress_->setGeometry(20, 276, contentWidth - 40, 12);
    progressValue_ = 1;
    progress_->changeProgressValue(progressValue_);

    completeBut_ = makeDialogButton(contentView(), QRect(contentWidth - 20 - 96, contentHeight - 20 - 32, 96, 32),
                                    tr("Complete"), true);
    completeBut_->setButtonEnabled(false);
    connect(completeBut_, &QAbstractButton::clicked, this, &FirstAidOutputDialog::completeButAction);

    unmountBut_ =
        makeDialogButton(contentView(), QRect(contentWidth - 20 - 96 - 12 - 150, contentHeight - 20 - 32, 150, 32),
                         tr("Unmount and Verify"), false);
    // Hidden until offerUnmount shows it.
    unmountBut_->hide();
    connect(unmountBut_, &QAbstractButton::clicked, this, [this] {
        // This calls the base closeWindow, not this class's override, so the delegate gets
        // unmountAndVerifyAction without outputWindowClosed; completeButAction does the same.
        ShellDialog::closeWindow();
        if (delegate_)
            delegate_->unmountAndVerifyAction();
    });
}

void FirstAidOutputDialog::offerUnmount()
{
    unmountBut_->show();
}

int FirstAidOutputDialog::textWidth() const
{
    // The list's item delegate keeps this margin on either side of a row's text.
    const int margin = showTableView_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, showTableView_) + 1;
    const int scrollBar = showTableView_->verticalScrollBar()->sizeHint().width();
    // Example: a 451 px list with a 1 px frame, a 15 px scroll bar and a margin of 2 lays text out
    // in 451 - 2 - 15 - 4 = 430 px.
    return showTableView_->width() - 2 * showTableView_->frameWidth() - scrollBar - 2 * margin;
}

int FirstAidOutputDialog::rowHeightFor(const QString &text) const
{
    QString shown = text;
    // Turning newlines into QChar::LineSeparator makes QTextLayout break the line there.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, showTableView_->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Every line gets the full text width, and the line heights are summed.
        line.setLineWidth(textWidth());
        lines += line.height();
    }
    layout.endLayout();
    // Rows get 4 px of padding and at least 20 px; heights from 31 to 35 are raised to 36.
    // Example: one 15 px line gives 19, raised to 20; two 14.5 px lines give 33, raised to 36.
    int height = int(std::ceil(lines)) + 4;
    height = std::max(height, 20);
    if (height > 30 && height < 36)
        height = 36;
    return height;
}

void FirstAidOutputDialog::appendRow(const QString &text, const QColor &color)
{
    auto *item = new QListWidgetItem(text, showTableView_);
    item->setSizeHint(QSize(textWidth(), rowHeightFor(text)));
    item->setForeground(color);
    showTableView_->scrollToBottom();
}

void FirstAidOutputDialog::changeShowOutPut(const QString &text)
{
    QString row = text;
    // Only one trailing newline is chopped, and outputLines_ keeps the chopped text.
    if (row.endsWith(QLatin1Char('\n')))
        row.chop(1);
    outputLines_.append(row);
    appendRow(row, getColor(51, 51, 51, 1));
}

void FirstAidOutputDialog::showFailure(const QString &failure)
{
    // The failure row is red and is not added to outputLines_.
    appendRow(failure, getColor(214, 69, 65, 1));
}

void FirstAidOutputDialog::setProgressValue(float value)
{
    // An exact comparison with endMarker (101); any other value counts pieces.
    if (value == endMarker) {
        progressValue_ = 100;
        completeBut_->setButtonEnabled(true);
    } else {
        // Example: 12 pieces give 60; 20 or more stay at 99 until the end marker arrives.
        progressValue_ = std::min(5 * value, 99.0f);
    }
    progress_->changeProgressValue(progressValue_);
}

void FirstAidOutputDialog::completeButAction()
{
    ShellDialog::closeWindow();
    if (delegate_)
        delegate_->completeChosen();
}

// Any close other than Complete or Unmount and Verify comes here and tells the delegate
// outputWindowClosed.
void FirstAidOutputDialog::closeWindow()
{
    ShellDialog::closeWindow();
    if (delegate_)
        delegate_->outputWindowClosed();
}
