/*
 * Runs the modal progress dialog of a deletion: buildWindow lays out the title, bar, path and Stop
 * once, and changeProgressValue feeds the bar through a ProgressCreep until a report of 100 closes
 * the dialog. Stop, or closing the window, passes stopRemove to the delegate. The ended_ flag
 * makes the end happen once and drops any report that comes after it.
 */
#include "largefiles/DeletionProgressWindow.h"

#include "kit/BarProgressView.h"
#include "kit/PlainLabel.h"
#include "kit/ProgressCreep.h"
#include "kit/TextImageButton.h"
#include "platform/Clock.h"
#include "shared/LabelStyle.h"

#include <QLabel>

#include <algorithm>

namespace {

constexpr int contentWidth = 440;
constexpr int contentHeight = 150;

} // namespace

// The creep writes each value it reaches straight into the bar.
DeletionProgressWindow::DeletionProgressWindow(std::shared_ptr<platform::Clock> clock, QWidget *parent)
    : ShellDialog(parent),
      titleLabel_(new QLabel(contentView())),
      pathLabel_(new QLabel(contentView())),
      progressView_(new BarProgressView(contentView())),
      stopButton_(new TextImageButton(contentView())),
      creep_(new ProgressCreep(
          std::move(clock), [this](float value) { progressView_->changeProgressValue(value); }, 400, this))
{
    buildWindow();
}

void DeletionProgressWindow::buildWindow()
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 20));

    titleLabel_->setObjectName("title");
    titleLabel_->setText(tr("Deleting the selected files..."));
    titleLabel_->setGeometry(24, 18, contentWidth - 48, 22);
    QFont font = titleLabel_->font();
    font.setPixelSize(14);
    font.setBold(true);
    titleLabel_->setFont(font);

    progressView_->setGeometry(24, 52, contentWidth - 48, 4);
    progressView_->changeProgressValue(0);

    pathLabel_->setObjectName("path");
    pathLabel_->setGeometry(24, 64, contentWidth - 48, 20);
    PlainLabel::style(pathLabel_, 12, getColor(123, 133, 148, 1));

    stopButton_->setObjectName("stop");
    // Bottom right with 24 points of margin: x = 440 − 24 − 96 = 320, y = 150 − 24 − 32 = 94.
    stopButton_->setGeometry(contentWidth - 24 - 96, contentHeight - 24 - 32, 96, 32);
    stopButton_->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    stopButton_->setTextWithName(tr("Stop"));
    // A TextImageButton ignores clicks until this call.
    stopButton_->setButtonEnabled(true);
    connect(stopButton_, &QAbstractButton::clicked, this, &DeletionProgressWindow::stopButtonAction);
}

void DeletionProgressWindow::changeProgressValue(int percent, const QString &path)
{
    if (ended_)
        return;
    // A long path is cut in the middle to the label's width; the tooltip keeps the whole path.
    pathLabel_->setText(pathLabel_->fontMetrics().elidedText(path, Qt::ElideMiddle, pathLabel_->width()));
    pathLabel_->setToolTip(path);
    if (percent < 100) {
        // One large folder can take many seconds: the bar creeps toward where the next
        // report is likely to land, as far as the last step went.
        const int step = std::max(1, percent - lastPercent_);
        lastPercent_ = percent;
        // Example: after 30, a report of 40 gives step 10 and reach(40, 50); after 90, a report of
        // 95 gives reach(95, 99), as the target is capped at 99.
        creep_->reach(float(percent), float(std::min(99, percent + step)));
        return;
    }
    creep_->stop(100);
    // Set before done() and removeEnd, so any report that arrives after the end is dropped at the
    // top.
    ended_ = true;
    if (isVisible())
        done(QDialog::Accepted);
    if (delegate_)
        delegate_->removeEnd();
}

void DeletionProgressWindow::stopButtonAction()
{
    // The deletion stops between two entries of the one in hand; show at once that Stop was heard.
    stopButton_->setButtonEnabled(false);
    titleLabel_->setText(tr("Stopping…"));
    // ended_ stays false, so a final report of 100 still closes the window and calls removeEnd.
    creep_->stop();
    if (delegate_)
        delegate_->stopRemove();
}

void DeletionProgressWindow::closeWindow()
{
    if (!ended_ && delegate_)
        delegate_->stopRemove();
    ShellDialog::closeWindow();
}
