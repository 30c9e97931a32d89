#include "disks/FirstAidOutputDialog.h"

#include "disks/DiskDialogButton.h"
#include "shared/CommonUtilities.h"
#include "kit/PlainLabel.h"
#include "kit/BarProgressView.h"
#include "kit/TextImageButton.h"

#include <QListWidget>

#include <algorithm>
#include <climits>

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
    showTableView_->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #e4e5ed; background: white; }"));
    QFont font = showTableView_->font();
    font.setPixelSize(12);
    showTableView_->setFont(font);

    progress_ = new BarProgressView(contentView());
    progress_->setGeometry(20, 276, contentWidth - 40, 12);
    progressValue_ = 1;
    progress_->changeProgressValue(progressValue_);

    completeBut_ = makeDialogButton(contentView(), QRect(contentWidth - 20 - 96, contentHeight - 20 - 32, 96, 32),
                                    tr("Complete"), true);
    completeBut_->setButtonEnabled(false);
    connect(completeBut_, &QAbstractButton::clicked, this, &FirstAidOutputDialog::completeButAction);
}

int FirstAidOutputDialog::rowHeightFor(const QString &text) const
{
    const QFontMetrics metrics(showTableView_->font());
    int height = metrics.boundingRect(QRect(0, 0, textWidth, INT_MAX), Qt::TextWordWrap, text).height();
    height = std::max(height, 20);
    if (height > 30 && height < 36)
        height = 36;
    return height;
}

void FirstAidOutputDialog::appendRow(const QString &text, const QColor &color)
{
    auto *item = new QListWidgetItem(text, showTableView_);
    item->setSizeHint(QSize(textWidth, rowHeightFor(text)));
    item->setForeground(color);
    showTableView_->scrollToBottom();
}

void FirstAidOutputDialog::changeShowOutPut(const QString &text)
{
    QString row = text;
    if (row.endsWith(QLatin1Char('\n')))
        row.chop(1);
    allShowStrArr_.append(row);
    appendRow(row, getColor(51, 51, 51, 1));
}

void FirstAidOutputDialog::showFailure(const QString &failure)
{
    appendRow(failure, getColor(214, 69, 65, 1));
}

void FirstAidOutputDialog::setProgressValue(float value)
{
    if (value == endMarker) {
        progressValue_ = 100;
        completeBut_->setButtonEnabled(true);
    } else {
        progressValue_ = std::min(5 * value, 99.0f);
    }
    progress_->changeProgressValue(progressValue_);
}

void FirstAidOutputDialog::completeButAction()
{
    ShellDialog::closeWindow();
    if (delegate_)
        delegate_->closeShowAidWindow();
}

void FirstAidOutputDialog::closeWindow()
{
    ShellDialog::closeWindow();
    if (delegate_)
        delegate_->showAidWindowClosed();
}
