/*
 * Shows one Shred through four equal views stacked in the content area, one visible at a time: the
 * confirmation, the progress, the success and the failure view. Continue moves to the progress
 * view before asking the delegate to start. Stop, or any close or reject while the progress view
 * shows, swaps the heading, hides the path, disables Stop and tells the delegate once. OK and
 * Cancel close through the base close.
 */
#include "shredder/ShredProgressWindow.h"

#include "kit/BarProgressView.h"
#include "kit/Geometry.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "platform/TitleBar.h"
#include "shared/LabelStyle.h"

#include <QLabel>

namespace {

constexpr int contentWidth = 460;
constexpr int contentHeight = 220;
constexpr int buttonWidth = 96;
constexpr int buttonHeight = 32;

const QColor dark = getColor(51, 51, 51, 1);
const QColor grey = getColor(123, 133, 148, 1);

// A top-left aligned, word-wrapped label in view; style is applied a second time to carry the
// weight, which make is not given.
QLabel *textLabel(QWidget *view, const QRect &frame, const QString &text, int pixelSize, const QColor &color,
                  QFont::Weight weight = QFont::Normal)
{
    QLabel *label = PlainLabel::make(view, frame, pixelSize, color, Qt::AlignLeft | Qt::AlignTop, text);
    PlainLabel::style(label, pixelSize, color, weight);
    label->setWordWrap(true);
    return label;
}

} // namespace

ShredProgressWindow::ShredProgressWindow(QWidget *parent)
    : ShellDialog(parent),
      titleLabel_(new QLabel(titleBar())),
      makeSureView_(makeView()),
      progressBlowView_(makeView()),
      successBlowView_(makeView()),
      failBlowView_(makeView())
{
    buildWindow();
}

// Each view covers the whole content area from its corner, so they lie on top of each other and
// only visibility tells them apart.
QWidget *ShredProgressWindow::makeView()
{
    auto *view = new QWidget(contentView());
    view->setGeometry(0, 0, contentWidth, contentHeight);
    return view;
}

// right is the gap from the content's right edge to the button's, and every button sits 24 above
// the bottom: right 24 gives x 340, y 164, and Cancel's right of 132 puts it at x 232, ending 12
// before Continue.
TextImageButton *ShredProgressWindow::makeButton(QWidget *view, int right, const QString &image, const QString &text)
{
    auto *button = new TextImageButton(view);
    button->setGeometry(contentWidth - right - buttonWidth, contentHeight - 24 - buttonHeight, buttonWidth,
                        buttonHeight);
    button->setImageFromFileNormalName(image, image + "_press", image + "_press", image + "_disable");
    button->setTextWithName(text);
    button->setButtonEnabled(true);
    return button;
}

void ShredProgressWindow::buildWindow()
{
    setContentSize(QSize(contentWidth, contentHeight));
    setTitleBarImage("bg_title_bar", QSize(contentWidth, 22));
    PlainLabel::style(titleLabel_, 12, grey);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setGeometry(80, 0, contentWidth - 160, titleBar()->height());

    textLabel(makeSureView_, QRect(24, 20, contentWidth - 48, 22), tr("Shred the checked items?"), 15, dark,
              QFont::Bold);
    summaryLabel_ = textLabel(makeSureView_, QRect(24, 48, contentWidth - 48, 40), {}, 13, dark);
    textLabel(makeSureView_, QRect(24, 92, contentWidth - 48, 36),
              tr("Each file is overwritten before it is removed. Shredded items cannot be recovered."), 13, grey);
    textLabel(makeSureView_, QRect(24, 132, 130, 20), tr("Overwrite passes:"), 13, dark);
    eraserType_ = textLabel(makeSureView_, QRect(154, 132, 60, 20), "1", 13, dark, QFont::Bold);

    textLabel(successBlowView_, QRect(24, 24, contentWidth - 48, 22), tr("The checked items have been shredded."), 15,
              dark, QFont::Bold);
    failedItemLabel_ = textLabel(failBlowView_, QRect(24, 24, contentWidth - 48, 44), {}, 15, dark, QFont::Bold);
    successNoteLabel_ = textLabel(successBlowView_, QRect(24, 52, contentWidth - 48, 84), {}, 12, grey);
    failNoteLabel_ = textLabel(failBlowView_, QRect(24, 72, contentWidth - 48, 64), {}, 12, grey);

    successOkButton_ = makeButton(successBlowView_, 24, "btn_sec", tr("OK"));
    connect(successOkButton_, &QAbstractButton::clicked, this, &ShredProgressWindow::okButtonAction);
    failOkButton_ = makeButton(failBlowView_, 24, "btn_sec", tr("OK"));
    connect(failOkButton_, &QAbstractButton::clicked, this, &ShredProgressWindow::okButtonAction);

    cancelButton_ = makeButton(makeSureView_, 24 + buttonWidth + 12, "btn_sec", tr("Cancel"));
    connect(cancelButton_, &QAbstractButton::clicked, this, &ShredProgressWindow::cancelButtonAction);
    yesButton_ = makeButton(makeSureView_, 24, "btn_pri", tr("Continue"));
    connect(yesButton_, &QAbstractButton::clicked, this, &ShredProgressWindow::beginToDelete);

    shredNodeLabel_ = textLabel(progressBlowView_, QRect(24, 20, contentWidth - 48, 22),
                                tr("Shredding, please wait..."), 15, dark, QFont::Bold);
    // Same frame as the shredding heading, so Stop can swap one for the other in place; it stays
    // hidden until then.
    cancelNodeLabel_ = textLabel(progressBlowView_, shredNodeLabel_->geometry(),
                                 tr("Stopping after the item in hand..."), 15, dark, QFont::Bold);
    progressView_ = new BarProgressView(progressBlowView_);
    progressView_->setGeometry(flippedRect(contentHeight, 24, 118, 392, 4));
    progressView_->setFocusPolicy(Qt::NoFocus);
    // The bar starts at 10, and progressValue_ is set to match so progressValue agrees with the
    // bar before the first update.
    progressView_->changeProgressValue(10);
    progressValue_ = 10;
    pathLabel_ =
        textLabel(progressBlowView_, QRect(24, progressView_->geometry().bottom() + 10, 392, 20), {}, 12, grey);
    // One line only; changeProgressValue elides the middle of a long path to fit.
    pathLabel_->setWordWrap(false);
    cancelNodeLabel_->hide();
    stopButton_ = makeButton(progressBlowView_, 24, "btn_sec", tr("Stop"));
    connect(stopButton_, &QAbstractButton::clicked, this, &ShredProgressWindow::stopButtonAction);

    showOnly(makeSureView_);
}

void ShredProgressWindow::setSummary(const QString &text)
{
    summaryLabel_->setText(text);
}

void ShredProgressWindow::setEndNote(const QString &text)
{
    successNoteLabel_->setText(text);
    failNoteLabel_->setText(text);
}

void ShredProgressWindow::setEraserType(int passes)
{
    eraserType_->setText(QString::number(passes));
}

// Exactly one view is visible afterwards, none if view is none of the four; the title text is set
// again on each switch.
void ShredProgressWindow::showOnly(QWidget *view)
{
    for (QWidget *each : {makeSureView_, progressBlowView_, successBlowView_, failBlowView_})
        each->setVisible(each == view);
    titleLabel_->setText("Pumicor");
}

void ShredProgressWindow::showProgressView()
{
    showOnly(progressBlowView_);
}

void ShredProgressWindow::showSeccView()
{
    showOnly(successBlowView_);
}

void ShredProgressWindow::showFailView()
{
    showOnly(failBlowView_);
}

void ShredProgressWindow::changeProgressValue(int percent, const QString &path)
{
    progressValue_ = percent;
    progressView_->changeProgressValue(static_cast<float>(percent));
    pathLabel_->setText(pathLabel_->fontMetrics().elidedText(path, Qt::ElideMiddle, pathLabel_->width()));
    pathLabel_->setToolTip(path);
    progressView_->update();
    pathLabel_->update();
}

void ShredProgressWindow::cancelButtonAction()
{
    // The confirmation is showing here, so the base close does what the override would.
    okButtonAction();
}

void ShredProgressWindow::beginToDelete()
{
    // The progress view goes up first, so a close arriving while the run starts is already taken
    // as Stop.
    showProgressView();
    if (delegate_)
        delegate_->doDeleteButtonClick();
}

void ShredProgressWindow::stopButtonAction()
{
    // Stop is disabled below after the first press, so a second Stop or a close during the run
    // returns here without telling the delegate again.
    if (!stopButton_->isButtonEnabled())
        return;
    shredNodeLabel_->hide();
    pathLabel_->hide();
    cancelNodeLabel_->show();
    stopButton_->setButtonEnabled(false);
    if (delegate_)
        delegate_->cancelShred();
}

void ShredProgressWindow::okButtonAction()
{
    ShellDialog::closeWindow();
}

void ShredProgressWindow::closeWindow()
{
    // isVisibleTo asks about the view's own visibility inside the window, so the answer holds
    // whether or not the window itself is on screen.
    if (progressBlowView_->isVisibleTo(this))
        stopButtonAction();
    else
        ShellDialog::closeWindow();
}

void ShredProgressWindow::reject()
{
    // Escape and other rejects take the same path, so they too mean Stop during the run.
    closeWindow();
}
