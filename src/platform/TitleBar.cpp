#include "platform/TitleBar.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

namespace {

// A round window button in the colours desktop users know from window controls.
class WindowButton : public QAbstractButton {
public:
    WindowButton(QColor colour, QWidget *parent) : QAbstractButton(parent), colour_(colour)
    {
        setFixedSize(12, 12);
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(colour_.darker(120));
        p.setBrush(isDown() ? colour_.darker(115) : colour_);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor colour_;
};

} // namespace

TitleBar::TitleBar(QWidget *parent)
    : QWidget(parent),
      close_(new WindowButton(QColor(255, 95, 87), this)),
      minimize_(new WindowButton(QColor(254, 188, 46), this)),
      zoom_(new WindowButton(QColor(40, 200, 64), this))
{
    close_->setToolTip(tr("Close"));
    minimize_->setToolTip(tr("Minimise"));
    zoom_->setToolTip(tr("Zoom"));
    connect(close_, &QAbstractButton::clicked, this, &TitleBar::closeClicked);
    connect(minimize_, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(zoom_, &QAbstractButton::clicked, this,
            [this] { window()->isMaximized() ? window()->showNormal() : window()->showMaximized(); });
    setBarHeight(22);
}

void TitleBar::setBarHeight(int height)
{
    setFixedHeight(height);
    layoutButtons();
}

void TitleBar::setButtonOffset(int offset)
{
    buttonOffset_ = offset;
    layoutButtons();
}

void TitleBar::setMinimizeVisible(bool visible)
{
    minimize_->setVisible(visible);
}

void TitleBar::setZoomVisible(bool visible)
{
    zoom_->setVisible(visible);
}

void TitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TitleBar::layoutButtons()
{
    const int y = (height() - close_->height()) / 2 - buttonOffset_;
    int x = 8;
    for (QAbstractButton *button : {close_, minimize_, zoom_}) {
        button->move(x, y);
        x += button->width() + 8;
    }
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        window()->move(event->globalPosition().toPoint() - dragOffset_);
    QWidget::mouseMoveEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (zoom_->isVisible())
        zoom_->click();
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace platform
