/*
 * Shows a caller's view inside a rounded bubble in a frameless tool window beside a point.
 * layoutBubble is the one place where everything is recomputed. frameFor turns a side into a
 * screen frame plus the bubble's rect inside it, and bestSide tries the sides against the screen.
 * bubblePath gives the shape that paintEvent fills and, without a compositor, the shape the window
 * mask keeps. Changes to the bubble, the shadow or the view's size all rerun the layout, and loss
 * of activation goes to an optional delegate.
 */
#include "kit/ArrowPopupWindow.h"

#include "platform/Compositor.h"
#include "platform/LightPalette.h"
#include "shared/LabelStyle.h"
#include "shared/SystemFacts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

ArrowPopupWindow::ArrowPopupWindow(QWidget *view, const QPointF &point, QWidget *window, int side, float distance)
    : QWidget(window, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      view_(view),
      window_(window),
      point_(point),
      requestedSide_(side),
      side_(side),
      distance_(distance),
      translucent_(platform::Compositor::isRunning())
{
    // Translucency is fixed at construction by whether a compositor runs. Without one, the window
    // is painted opaque and masked to its shape.
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(platform::lightPalette());
    if (view_) {
        // The view becomes a child of the popup, and its resizes are watched so the bubble follows
        // its size.
        view_->setParent(this);
        view_->installEventFilter(this);
        view_->show();
    }
    // This first layout uses the default Bubble; create and setBubble lay out again.
    layoutBubble();
}

ArrowPopupWindow *ArrowPopupWindow::create(QWidget *view, const QPointF &point, QWidget *window, int side,
                                           float distance, float windowBgAlpha, platform::SystemVersion &system)
{
    if (!view)
        return nullptr;
    auto *popup = new ArrowPopupWindow(view, point, window, side, distance);
    Bubble bubble;
    // A background alpha of 0 gives a faint window at 0.3 opacity with a 0.2-alpha fill and no
    // shadow.
    if (windowBgAlpha != 0) {
        popup->setWindowOpacity(1.0);
        popup->setHasShadow(true);
        bubble.fill = Qt::white;
    } else {
        popup->setWindowOpacity(0.3);
        popup->setHasShadow(false);
        bubble.fill = getColor(255, 255, 255, 0.2f);
    }
    bubble.border = getColor(34, 39, 47, 1);
    bubble.borderWidth = SystemFacts::versionNumber(system) >= 1016 ? 0 : 0.2f;
    bubble.viewMargin = 2;
    // A zero base width and height make bubblePath draw no arrow, even though hasArrow stays true.
    bubble.arrowBaseWidth = 0;
    bubble.arrowHeight = 0;
    bubble.hasArrow = true;
    bubble.cornerRadius = 6;
    popup->setBubble(bubble);
    return popup;
}

void ArrowPopupWindow::setBubble(const Bubble &bubble)
{
    bubble_ = bubble;
    layoutBubble();
}

void ArrowPopupWindow::setHasShadow(bool shadow)
{
    hasShadow_ = shadow;
    layoutBubble();
}

float ArrowPopupWindow::shadowPad() const
{
    // Without a compositor nothing can be drawn outside the bubble's shape.
    return hasShadow_ && translucent_ ? 8 : 0;
}

QPointF ArrowPopupWindow::anchorOnScreen() const
{
    // point_ is relative to the window's top-left when there is a window, and already on the
    // screen otherwise.
    return window_ ? QPointF(window_->mapToGlobal(QPoint(0, 0))) + point_ : point_;
}

QRectF ArrowPopupWindow::frameFor(int side, QRectF *bubbleInWindow) const
{
    const QSizeF viewSize = view_ ? QSizeF(view_->size()) : QSizeF();
    // Example: a 100 by 40 view with margin 2 gives a 104 by 44 bubble. Below a point at (500,
    // 300) with distance 4 and no arrow, it spans x 448..552 from y 304, before bodyShift.
    const QSizeF bubbleSize(viewSize.width() + 2 * bubble_.viewMargin, viewSize.height() + 2 * bubble_.viewMargin);
    const float arrow = bubble_.hasArrow ? bubble_.arrowHeight : 0;
    const float gap = distance_ + arrow;
    const QPointF p = anchorOnScreen();

    QRectF bubble(QPointF(), bubbleSize);
    switch (side) {
    case Above:
        bubble.moveBottomLeft(QPointF(p.x() - bubbleSize.width() / 2 + bubble_.bodyShift, p.y() - gap));
        break;
    case Left:
        bubble.moveTopRight(QPointF(p.x() - gap, p.y() - bubbleSize.height() / 2 + bubble_.bodyShift));
        break;
    case Right:
        bubble.moveTopLeft(QPointF(p.x() + gap, p.y() - bubbleSize.height() / 2 + bubble_.bodyShift));
        break;
    default:
        bubble.moveTopLeft(QPointF(p.x() - bubbleSize.width() / 2 + bubble_.bodyShift, p.y() + gap));
        break;
    }
    // The window holds the bubble, the arrow up to the point's distance, and the shadow.
    QRectF frame = bubble;
    switch (side) {
    case Above:
        frame.setBottom(frame.bottom() + arrow);
        break;
    case Left:
        frame.setRight(frame.right() + arrow);
        break;
    case Right:
        frame.setLeft(frame.left() - arrow);
        break;
    default:
        frame.setTop(frame.top() - arrow);
        break;
    }
    // The pad widens the frame equally on all sides, so the bubble's place inside the window moves
    // by the pad too.
    const float pad = shadowPad();
    frame.adjust(-pad, -pad, pad, pad);
    // The bubble is expressed relative to the frame's top-left, which is the window's own
    // coordinates.
    if (bubbleInWindow)
        *bubbleInWindow = bubble.translated(-frame.topLeft());
    return frame;
}

int ArrowPopupWindow::bestSide() const
{
    // The screen under the anchor is used first, then the primary screen; with no screen at all,
    // Below is taken.
    const QScreen *screen = QGuiApplication::screenAt(anchorOnScreen().toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Below;
    const QRectF available = screen->availableGeometry();
    // The first side whose whole frame, shadow pad included, lies inside the available area wins;
    // if none fits, Below is used.
    for (int side : {Below, Above, Right, Left}) {
        if (available.contains(frameFor(side, nullptr)))
            return side;
    }
    return Below;
}

void ArrowPopupWindow::layoutBubble()
{
    side_ = requestedSide_ == Automatic ? bestSide() : requestedSide_;
    // bestSide never returns Automatic, so only a requested value outside 0..3 lands here and
    // becomes Below.
    if (side_ < Above || side_ > Right)
        side_ = Below;
    // toAlignedRect rounds outward, so the window is never smaller than the fractional frame.
    const QRect frame = frameFor(side_, &bubbleRect_).toAlignedRect();
    setGeometry(frame);
    if (view_) {
        const QPointF origin = bubbleRect_.topLeft() + QPointF(bubble_.viewMargin, bubble_.viewMargin);
        view_->move(origin.toPoint());
    }
    // A translucent window clears any mask. An opaque one is cut to the bubble and arrow, and its
    // shadow pad is 0, so nothing outside the shape is lost.
    if (translucent_)
        clearMask();
    else
        setMask(QRegion(bubblePath().toFillPolygon().toPolygon()));
    update();
}

QPainterPath ArrowPopupWindow::bubblePath() const
{
    QPainterPath path;
    path.addRoundedRect(bubbleRect_, bubble_.cornerRadius, bubble_.cornerRadius);
    // Without both an arrow height and a base width, the path is just the rounded rect.
    if (!bubble_.hasArrow || bubble_.arrowHeight <= 0 || bubble_.arrowBaseWidth <= 0)
        return path;
    const float half = bubble_.arrowBaseWidth / 2;
    const float h = bubble_.arrowHeight;
    const QRectF b = bubbleRect_;
    // Where the arrow meets the bubble's edge: under the point, kept clear of the corners.
    const float inset = bubble_.cornerRadius + half;
    // The arrow sits under the point, which is the bubble's centre minus bodyShift, clamped clear
    // of the corners. If the edge is too short for both insets, it stays at the centre. Example:
    // corner 6 and base 10 give inset 11, so on an edge from 0 to 100 the arrow's centre stays
    // within 11..89.
    const auto along = [&](double centre, double low, double high) {
        return low + inset <= high - inset ? std::clamp(centre - bubble_.bodyShift, low + inset, high - inset) : centre;
    };
    const double x = along(b.center().x(), b.left(), b.right());
    const double y = along(b.center().y(), b.top(), b.bottom());
    QPolygonF arrow;
    switch (side_) {
    case Above:
        arrow << QPointF(x - half, b.bottom()) << QPointF(x, b.bottom() + h) << QPointF(x + half, b.bottom());
        break;
    case Left:
        arrow << QPointF(b.right(), y - half) << QPointF(b.right() + h, y) << QPointF(b.right(), y + half);
        break;
    case Right:
        arrow << QPointF(b.left(), y - half) << QPointF(b.left() - h, y) << QPointF(b.left(), y + half);
        break;
    default:
        arrow << QPointF(x - half, b.top()) << QPointF(x, b.top() - h) << QPointF(x + half, b.top());
        break;
    }
    QPainterPath tip;
    tip.addPolygon(arrow);
    tip.closeSubpath();
    // The arrow is united with the rect so that one fill and one border outline both.
    return path.united(tip);
}

void ArrowPopupWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = bubblePath();
    if (translucent_ && shadowPad() > 0) {
        // A soft shadow: widening rings of faint black, dropped a little, kept outside the
        // bubble so that a translucent fill does not turn grey.
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        painter.save();
        painter.setClipPath(outside.subtracted(path));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 6));
        // Each ring strokes the path wider, up to 16 points across. The faint layers pile up
        // darkest nearest the bubble and are shifted 1.5 points down.
        for (int ring = 1; ring <= int(shadowPad()); ++ring) {
            QPainterPathStroker stroker;
            stroker.setWidth(2 * ring);
            painter.drawPath(stroker.createStroke(path).united(path).translated(0, 1.5));
        }
        painter.restore();
    }
    QColor fill = bubble_.fill;
    // An opaque window cannot show alpha, so the fill is made fully opaque there.
    if (!translucent_)
        fill.setAlphaF(1);
    painter.fillPath(path, fill);
    // A zero border width draws no outline.
    if (bubble_.borderWidth > 0) {
        painter.setPen(QPen(bubble_.border, bubble_.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

void ArrowPopupWindow::changeEvent(QEvent *event)
{
    // Only losing activation is reported, not gaining it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        focusLost();
    QWidget::changeEvent(event);
}

bool ArrowPopupWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A resized view changes the bubble's size, so the frame, and with Automatic the side, are
    // worked out again.
    if (watched == view_ && event->type() == QEvent::Resize)
        layoutBubble();
    return QWidget::eventFilter(watched, event);
}

void ArrowPopupWindow::focusLost()
{
    if (delegate_)
        delegate_->focusLost();
}
