#include "platform/ShellDialog.h"

#include "platform/Bundle.h"
#include "platform/Compositor.h"
#include "platform/LightPalette.h"
#include "platform/ModalRunner.h"
#include "platform/Services.h"
#include "platform/TitleBar.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace platform {

namespace {

// The dialog's edge, drawn above the title bar and content that fill the dialog to its rim.
class Border : public QWidget {
public:
    explicit Border(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("border"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Darker than the pages' lines, so that the dialog stands apart from the window behind it.
        QPainter painter(this);
        painter.setPen(QColor(0, 0, 0, 90));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

ShellDialog::ShellDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      shadowPad_(Compositor::isRunning() ? 14 : 0),
      titleBar_(new TitleBar(this)),
      titleImage_(new QLabel(titleBar_)),
      content_(new QWidget(this))
{
    new Border(this);
    titleBar_->setMinimizeVisible(false);
    titleBar_->setZoomVisible(false);
    titleImage_->setScaledContents(true);
    titleImage_->hide();
    titleImage_->lower();
    setAttribute(Qt::WA_TranslucentBackground, shadowPad_ > 0);
    setAutoFillBackground(shadowPad_ == 0);
    setPalette(lightPalette());
    connect(this, &QWidget::windowTitleChanged, titleBar_, &TitleBar::setTitle);
    connect(titleBar_, &TitleBar::closeClicked, this, &ShellDialog::closeWindow);
}

void ShellDialog::setContentSize(const QSize &size)
{
    resize(size.width() + 2 * shadowPad_, size.height() + titleBar_->height() + 2 * shadowPad_);
    // A hidden dialog gets its resize event only when shown; its content is placed before that.
    layoutParts();
}

void ShellDialog::setTitleBarImage(const QString &name, const QSize &size)
{
    titleImage_->setPixmap(Bundle::image(name));
    titleImage_->setGeometry(QRect(QPoint(0, 0), size));
    titleImage_->lower();
    titleImage_->show();
}

void ShellDialog::centerOnScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

int ShellDialog::runModal()
{
    centerOnScreen();
    return services().modal->exec(this);
}

void ShellDialog::closeWindow()
{
    done(QDialog::Rejected);
}

void ShellDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QRect body = rect().adjusted(shadowPad_, shadowPad_, -shadowPad_, -shadowPad_);
    if (shadowPad_ > 0) {
        // A soft shadow, darker below the dialog than above it, as window managers draw them.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int ring = shadowPad_; ring > 0; --ring) {
            const int alpha = 3 + 36 * (shadowPad_ - ring) / shadowPad_ / 2;
            painter.setBrush(QColor(0, 0, 0, alpha));
            painter.drawRoundedRect(
                QRectF(body.adjusted(-ring, -ring + 3, ring, ring + 3)).adjusted(0.5, 0.5, -0.5, -0.5), ring, ring);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(body, Qt::white);
    }
}

void ShellDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutParts();
}

void ShellDialog::layoutParts()
{
    const QRect body = rect().adjusted(shadowPad_, shadowPad_, -shadowPad_, -shadowPad_);
    titleBar_->setGeometry(body.x(), body.y(), body.width(), titleBar_->height());
    content_->setGeometry(body.x(), body.y() + titleBar_->height(), body.width(), body.height() - titleBar_->height());
    // Found by name: the class has no meta-object of its own to find it by.
    if (auto *border = findChild<QWidget *>(QStringLiteral("border"), Qt::FindDirectChildrenOnly)) {
        border->setGeometry(body);
        border->raise();
    }
}

} // namespace platform
