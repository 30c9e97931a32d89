/*
 * Builds the uninstall's modal window with two views in one place: the progress view, with its
 * bar, path and Stop, and the end view, with its message and OK. Ending switches from the first to
 * the second once. Stop, OK, the close button and reject all turn on the ended flag. Before the
 * end they ask the delegate to stop; after it they tell the delegate the uninstall is over and
 * close. The stopping flag keeps a stop from being sent twice.
 */
#include "uninstaller/UninstallProgressWindow.h"

#include "kit/BarProgressView.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"

#include <QLabel>

namespace {

// Every geometry below comes from this size; for example, labels are 440 - 48 = 392 wide, with 24
// on each side.
constexpr int contentWidth = 440;
constexpr int contentHeight = 230;

} // namespace

UninstallProgressWindow::UninstallProgressWindow(QWidget *parent)
    : ShellDialog(parent),
      titleLabel_(new QLabel(contentView())),
      progressView_(new QWidget(contentView())),
      aProgressView_(new BarProgressView(progressView_)),
      pathLabel_(new QLabel(progressView_)),
      endView_(new QWidget(contentView())),
      messageLabel_(new QLabel(endView_)),
      okButton_(new TextImageButton(endView_)),
      stopButton_(new TextImageButton(progressView_))
{
    buildWindow();
}

void UninstallProgressWindow::buildWindow()
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));

    titleLabel_->setText(tr("Uninstalling..."));
    titleLabel_->setGeometry(24, 18, contentWidth - 48, 22);
    PlainLabel::style(titleLabel_, 14, getColor(51, 51, 51, 1), QFont::Bold);

    // The progress view starts 52 down, below the title, which spans 18 to 40.
    progressView_->setGeometry(0, 52, contentWidth, contentHeight - 52);
    aProgressView_->setGeometry(24, 0, contentWidth - 48, 4);
    // The bar starts empty until the first progress report.
    aProgressView_->changeProgressValue(0);
    pathLabel_->setGeometry(24, 12, contentWidth - 48, 20);
    PlainLabel::style(pathLabel_, 12, getColor(123, 133, 148, 1));

    endView_->setGeometry(0, 44, contentWidth, contentHeight - 44);
    endView_->hide();
    // The end view is 230 - 44 = 186 high, so the message gets 186 - 24 - 32 - 8 = 122, leaving
    // room for the bottom margin, the button and a gap.
    messageLabel_->setGeometry(24, 0, contentWidth - 48, endView_->height() - 24 - 32 - 8);
    messageLabel_->setWordWrap(true);
    messageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlainLabel::style(messageLabel_, 13, getColor(102, 102, 102, 1));
    // OK sits at x = 440 - 24 - 96 = 320 and y = 186 - 24 - 32 = 130, at the end view's
    // bottom-right corner.
    okButton_->setGeometry(contentWidth - 24 - 96, endView_->height() - 24 - 32, 96, 32);
    okButton_->setImageFromFileNormalName("btn_pri", "btn_pri_press", "btn_pri_press", "btn_pri_disable");
    okButton_->setTextWithName(tr("OK"));
    okButton_->setButtonEnabled(true);
    connect(okButton_, &QAbstractButton::clicked, this, &UninstallProgressWindow::okButtonAction);
    // The progress view is 230 - 52 = 178 high, so Stop sits at y = 178 - 24 - 32 = 122.
    stopButton_->setGeometry(contentWidth - 24 - 96, progressView_->height() - 24 - 32, 96, 32);
    stopButton_->setImageFromFileNormalName("btn_sec", "btn_sec_press", "btn_sec_press", "btn_sec_disable");
    stopButton_->setTextWithName(tr("Stop"));
    stopButton_->setButtonEnabled(true);
    connect(stopButton_, &QAbstractButton::clicked, this, &UninstallProgressWindow::stopButtonAction);
}

void UninstallProgressWindow::changeProgressValue(int percent, const QString &path)
{
    // A long path is cut in the middle to fit the label's width, and the tooltip keeps the whole
    // path.
    pathLabel_->setText(pathLabel_->fontMetrics().elidedText(path, Qt::ElideMiddle, pathLabel_->width()));
    pathLabel_->setToolTip(path);
    aProgressView_->changeProgressValue(static_cast<float>(percent));
}

void UninstallProgressWindow::showEnd(const QString &title)
{
    // The flag is set first so that any close from now on goes to OK instead of Stop.
    ended_ = true;
    titleLabel_->setText(title);
    progressView_->hide();
    endView_->show();
}

void UninstallProgressWindow::changeLabel(const QString &megabytes)
{
    messageLabel_->setText(tr("Pumicor has successfully removed the selected application(s) and all associated files. "
                              "Free up %1 MB disk space.")
                               .arg(megabytes));
    showEnd(tr("Uninstall complete"));
}

void UninstallProgressWindow::showSummary(const QString &summary, const QString &megabytes)
{
    messageLabel_->setText(summary + QLatin1Char('\n') + tr("Free up %1 MB disk space.").arg(megabytes));
    showEnd(tr("Not everything was removed"));
}

void UninstallProgressWindow::stopButtonAction()
{
    // A Stop after the end, or a second Stop, does nothing.
    if (ended_ || stopping_)
        return;
    // The button is disabled and the title changed because the removal ends only after the item in
    // hand.
    stopping_ = true;
    stopButton_->setButtonEnabled(false);
    titleLabel_->setText(tr("Stopping after the current item..."));
    if (delegate_)
        delegate_->stopRemoval();
}
void UninstallProgressWindow::okButtonAction()
{
    // OK counts only after the end; before that, closing must not drop the running removal.
    if (!ended_)
        return;
    if (delegate_)
        delegate_->uninstallEnd();
    // The base class's closeWindow is called by name, because the override would send an ended
    // window back to okButtonAction without end.
    ShellDialog::closeWindow();
}

void UninstallProgressWindow::closeWindow()
{
    if (ended_)
        okButtonAction();
    else
        stopButtonAction();
}

void UninstallProgressWindow::reject()
{
    // Escape and other rejects go through closeWindow, so while the removal runs they stop it
    // rather than close the window.
    closeWindow();
}
