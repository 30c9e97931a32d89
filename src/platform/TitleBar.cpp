/*
 * Draws the window controls and title of TitleBar and ties them to the bar's top-level window. The
 * constructor builds three round buttons and a label. layoutButtons places them again after a
 * change of height, offset or size. Presses and moves on the bar go to a WindowDrag, and a double
 * click acts as a click on the zoom button.
 */
#include "platform/TitleBar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

namespace {

// A round window button in the colours desktop users know from window controls.
class WindowButton : public QAbstractButton {
public:
    WindowButton(QColor colour, QWidget *parent) : QAbstractButton(parent), colour_(colour)
    {
        // A fixed 12 by 12 lets layoutButtons step by width plus an 8-pixel gap: close sits at x
        // 8, minimise at 28 and zoom at 48.
        setFixedSize(12, 12);
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = isEnabled() ? colour_ : QColor(206, 206, 206);
        p.setPen(colour.darker(120));
        p.setBrush(isDown() ? colour.darker(115) : colour);
        // The half-pixel inset keeps the antialiased outline inside the 12-pixel widget, where it
        // is not clipped.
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
      zoom_(new WindowButton(QColor(40, 200, 64), this)),
      title_(new QLabel(this))
{
    title_->setAlignment(Qt::AlignCenter);
    // The label covers most of the bar, so it lets mouse events through to the bar for dragging
    // and double clicks.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = title_->font();
    font.setPixelSize(13);
    title_->setFont(font);
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, QColor(77, 77, 77));
    title_->setPalette(pal);
    close_->setToolTip(tr("Close"));
    minimize_->setToolTip(tr("Minimise"));
    zoom_->setToolTip(tr("Zoom"));
    connect(close_, &QAbstractButton::clicked, this, &TitleBar::closeClicked);
    connect(minimize_, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(zoom_, &QAbstractButton::clicked, this,
            [this] { window()->isMaximized() ? window()->showNormal() : window()->showMaximized(); });
    // Runs last because it also lays out the buttons, which must all exist by then.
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

void TitleBar::setZoomEnabled(bool enabled)
{
    zoom_->setEnabled(enabled);
}

void TitleBar::setTitle(const QString &title)
{
    title_->setText(title);
    title_->raise();
}

void TitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TitleBar::layoutButtons()
{
    // Keeps 70 pixels free at each side, past the zoom button that ends at 60, so the title stays
    // centred on the whole bar.
    title_->setGeometry(rect().adjusted(70, 0, -70, 0));
    // For example, in a 22-pixel bar with offset 0, y is (22 - 12) / 2 = 5; with offset -2 it is
    // 7, which is lower.
    const int y = (height() - close_->height()) / 2 - buttonOffset_;
    int x = 8;
    // A hidden button still takes its slot, so the buttons after it keep their places.
    for (QAbstractButton *button : {close_, minimize_, zoom_}) {
        button->move(x, y);
        x += button->width() + 8;
    }
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    drag_.press(window(), event);
    QWidget::mousePressEvent(event);
}

void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    drag_.move(window(), event);
    QWidget::mouseMoveEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (zoom_->isVisible())
        zoom_->click(); // does nothing while the zoom button is disabled
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace platform
