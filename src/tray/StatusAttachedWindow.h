#pragma once

#include "kit/ArrowPopupWindow.h"

class StatusAttachedWindowDelegate {
public:
    virtual ~StatusAttachedWindowDelegate() = default;
    // The panel lost the keyboard focus: hide it unless the pointer is over it or the icon.
    virtual void panelLostFocus() {}
    virtual void mouseInWindow(bool inside) { (void)inside; }
};

// The tray panel's window: a bubble hanging from the tray icon with its arrow pointing at it,
// faintly see-through, with a shadow, a blurred background where the compositor offers one,
// and a border line before system version 1016. It reports the pointer entering and leaving
// it, and the loss of the keyboard focus, to its delegate.
class StatusAttachedWindow : public ArrowPopupWindow {
    Q_OBJECT
public:
    // Null without a view. `system` says whether the background is blurred and the border drawn.
    static StatusAttachedWindow *create(QWidget *view, const QPointF &point, QWidget *window, int side, float distance,
                                        platform::SystemVersion &system);

    StatusAttachedWindowDelegate *delegate() const { return delegate_; }
    void setDelegate(StatusAttachedWindowDelegate *delegate) { delegate_ = delegate; }
    void focusLost() override;

    int blurRadius() const { return blurRadius_; }
    // Asks the compositor to blur what lies behind the window (KWin's blur-behind on X11; others
    // ignore it). 0 asks for none.
    void setWindowBackgroundBlurRadius(int radius);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    StatusAttachedWindow(QWidget *view, const QPointF &point, QWidget *window, int side, float distance);

    StatusAttachedWindowDelegate *delegate_ = nullptr;
    int blurRadius_ = 0;
};
