#include "platform/ShellDialog.h"

#include "platform/Bundle.h"
#include "platform/ModalRunner.h"
#include "platform/Services.h"
#include "platform/TitleBar.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace platform {

ShellDialog::ShellDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      titleBar_(new TitleBar(this)),
      titleImage_(new QLabel(titleBar_)),
      content_(new QWidget(this))
{
    titleBar_->setMinimizeVisible(false);
    titleBar_->setZoomVisible(false);
    titleImage_->setScaledContents(true);
    titleImage_->hide();
    titleImage_->lower();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    connect(titleBar_, &TitleBar::closeClicked, this, &ShellDialog::closeWindow);
}

void ShellDialog::setContentSize(const QSize &size)
{
    resize(size.width(), size.height() + titleBar_->height());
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
    // A hairline edge, so that a dialog stays apart from a white window behind it.
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0, 40));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShellDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    titleBar_->setGeometry(0, 0, width(), titleBar_->height());
    content_->setGeometry(0, titleBar_->height(), width(), height() - titleBar_->height());
}

} // namespace platform
