#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// What the owner of a popup hears.
namespace platform {
class SystemVersion;
}

class ArrowPopupWindowDelegate {
public:
    virtual ~ArrowPopupWindowDelegate() = default;
    // The popup lost the keyboard focus; the owner decides whether it goes.
    virtual void focusLost() {}
};

// A borderless bubble window that hangs beside a point and may point at it with an arrow:
// the Disk Manager's format-type list and the tray panel. The bubble is drawn translucent
// when a compositor runs, otherwise opaque and cut to its shape.
class ArrowPopupWindow : public QWidget {
    Q_OBJECT
public:
    // Where the bubble sits, seen from the point.
    enum Side {
        Above = 0,
        Below = 1, // hangs under the point, centred on it, its arrow pointing up
        Left = 2,
        Right = 3,
        Automatic = 12, // the first of Below, Above, Right, Left that fits on the screen
    };

    struct Bubble {
        QColor fill = Qt::white;
        QColor border = Qt::black;
        float borderWidth = 0;
        float viewMargin = 2;
        float arrowBaseWidth = 0;
        float arrowHeight = 0;
        bool hasArrow = true;
        float cornerRadius = 6;
        // How far the bubble is moved along the side it hangs on, away from being centred on
        // the point (to stay on the screen); the arrow still meets the point.
        float bodyShift = 0;
    };

    // `point` is in `window`'s coordinates, or on the screen when there is no window; the
    // popup then belongs to that window and stays above it. The bubble starts with the
    // defaults of Bubble; callers give their own with setBubble.
    ArrowPopupWindow(QWidget *view, const QPointF &point, QWidget *window, int side, float distance);

    // The popup as the program's lists use it; null without a view. A background alpha of 0
    // gives a faint, shadowless popup, any other an opaque one with a shadow; `system` says
    // whether the border line is drawn.
    static ArrowPopupWindow *create(QWidget *view, const QPointF &point, QWidget *window, int side, float distance,
                                    float windowBgAlpha, platform::SystemVersion &system);

    const Bubble &bubble() const { return bubble_; }
    void setBubble(const Bubble &bubble);
    bool hasShadow() const { return hasShadow_; }
    void setHasShadow(bool shadow);
    // The side in use: never Automatic.
    int side() const { return side_; }
    bool isTranslucent() const { return translucent_; }
    QWidget *view() const { return view_; }

    ArrowPopupWindowDelegate *focusDelegate() const { return delegate_; }
    void setFocusDelegate(ArrowPopupWindowDelegate *delegate) { delegate_ = delegate; }
    // Passes the loss of focus on to the delegate; the popup itself stays.
    virtual void focusLost();

    // Places the bubble and the view for the current settings and point.
    void layoutBubble();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointF anchorOnScreen() const;
    // The window's frame on the screen for a side, and the bubble's place inside it.
    QRectF frameFor(int side, QRectF *bubbleInWindow) const;
    int bestSide() const;
    QPainterPath bubblePath() const;
    float shadowPad() const;

    QPointer<QWidget> view_;
    QPointer<QWidget> window_;
    QPointF point_;
    int requestedSide_;
    int side_;
    float distance_;
    Bubble bubble_;
    bool hasShadow_ = false;
    bool translucent_;
    QRectF bubbleRect_;
    ArrowPopupWindowDelegate *delegate_ = nullptr;
};
