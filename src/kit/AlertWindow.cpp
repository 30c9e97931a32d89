/*
 * Builds the program's alert dialog in a 398 by 128 content view. It holds a bold message, an
 * optional plain-text detail, OK and, for a question, Cancel, all at fixed places. The wrapped
 * height of the detail decides how far the window and its buttons grow downward. openSheet creates
 * an alert on the heap and opens it window-modal through a ModalRunner. It turns the alert's
 * finished result into a yes or no for the caller's callback.
 */
#include "kit/AlertWindow.h"

#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "platform/ModalRunner.h"
#include "shared/LabelStyle.h"

#include <QLabel>

#include <algorithm>

namespace {

constexpr int alertWidth = 398;
constexpr int alertHeight = 128;
constexpr int maxDetailHeight = 300;

// Every button is 96 by 32 at y 76, and the family name picks its images. The pressed image is
// given for both the second and third states.
TextImageButton *button(QWidget *parent, const char *family, const QString &text, int x)
{
    auto *button = new TextImageButton(parent);
    const QString base = QLatin1String(family);
    button->setGeometry(x, 76, 96, 32);
    button->setButtonEnabled(true);
    button->setImageFromFileNormalName(base, base + "_press", base + "_press", base + "_disable");
    button->setTextWithName(text);
    return button;
}

} // namespace

AlertWindow::AlertWindow(Kind kind, const QString &message, const QString &detail, QWidget *parent)
    : ShellDialog(parent),
      messageLabel_(new QLabel(message, contentView())),
      detailLabel_(new QLabel(detail.trimmed(), contentView())),
      okButton_(button(contentView(), "btn_pri", tr("OK"), 282))
{
    setWindowTitle(QStringLiteral("Pumicor"));
    setTitleBarImage("bg_title_bar", QSize(alertWidth, 22));

    // The detail was trimmed when the label was made, so a detail of only whitespace counts as
    // none.
    const bool hasDetail = !detailLabel_->text().isEmpty();
    // With a detail, the message moves up and shrinks from 44 to 30 points so the detail fits at y
    // 44.
    messageLabel_->setGeometry(24, hasDetail ? 14 : 20, 350, hasDetail ? 30 : 44);
    messageLabel_->setWordWrap(true);
    PlainLabel::style(messageLabel_, 13, getColor(51, 51, 51, 1), QFont::DemiBold);
    detailLabel_->setWordWrap(true);
    detailLabel_->setTextFormat(Qt::PlainText);
    detailLabel_->setVisible(hasDetail);
    PlainLabel::style(detailLabel_, 12, getColor(102, 102, 102, 1));
    // A detail of several lines (a list of files, say) makes the window taller.
    const int detailHeight = std::min(std::max(26, detailLabel_->heightForWidth(350)), maxDetailHeight);
    // The height is clamped to 26..300, so extra runs from 0 to 274. A detail wrapping to 80
    // points gives extra 54, a 398 by 182 window and buttons at y 130.
    const int extra = detailHeight - 26;
    detailLabel_->setGeometry(24, 44, 350, detailHeight);
    detailLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentSize(QSize(alertWidth, alertHeight + extra));

    okButton_->move(okButton_->x(), okButton_->y() + extra);
    connect(okButton_, &QAbstractButton::clicked, this, &QDialog::accept);
    if (kind == Kind::Question) {
        cancelButton_ = button(contentView(), "btn_sec", tr("Cancel"), 174);
        cancelButton_->move(cancelButton_->x(), cancelButton_->y() + extra);
        connect(cancelButton_, &QAbstractButton::clicked, this, &AlertWindow::closeWindow);
    }
}

QString AlertWindow::message() const
{
    return messageLabel_->text();
}

QString AlertWindow::detail() const
{
    return detailLabel_->text();
}

void AlertWindow::openSheet(platform::ModalRunner &modal, Kind kind, const QString &message, const QString &detail,
                            QWidget *window, const QObject *receiver, std::function<void(bool)> answered)
{
    auto *alert = new AlertWindow(kind, message, detail, window);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // The receiver is the connection's context, so the callback is dropped when the receiver is
    // destroyed. Without both a receiver and a callback, nobody hears the result.
    if (receiver && answered)
        connect(alert, &QDialog::finished, receiver,
                [answered = std::move(answered)](int result) { answered(result == QDialog::Accepted); });
    modal.open(alert);
}
