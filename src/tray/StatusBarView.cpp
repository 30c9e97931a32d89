/*
 * Drives the tray panel from the host's signals. A click either hides the shown panel or builds a
 * fresh StatusView inside a new StatusAttachedWindow placed by anchor. Pointer crossings reported
 * by the host and by the window, and the loss of focus, all end in hideUnlessPointed, either at
 * once or through a delayed check on the deps' clock that is tied to the panel it was scheduled
 * for. hidden_, isInSelf_, isInWindow_, pointerWasInPanel_ and focusHiddenAt_ are the state these
 * paths share, and openPanel resets most of it.
 */
#include "tray/StatusBarView.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "tray/TrayHost.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

constexpr float distance = 5;
// What the window adds around the panel on the arrow's side: margin, arrow, distance, shadow.
constexpr int frameExtra = 2 + 10 + 5 + 8;

// Gives the available geometry of the screen under the point, or of the primary screen when none
// is there. With no screen at all it gives an empty rect, which anchor takes as no limit and keeps
// the arrow below.
QRect screenAt(const QPoint &point)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

StatusBarView::StatusBarView(std::unique_ptr<TrayHost> host, TrayDeps deps, QObject *parent)
    : QObject(parent), host_(std::move(host)), deps_(std::move(deps))
{
    connect(host_.get(), &TrayHost::clicked, this, &StatusBarView::mouseDown);
    connect(host_.get(), &TrayHost::entered, this, &StatusBarView::mouseEntered);
    connect(host_.get(), &TrayHost::exited, this, &StatusBarView::mouseExited);
    connect(host_.get(), &TrayHost::openRequested, this, &StatusBarView::showMainWindow);
    // The panel is hidden first, and only then is the delegate, if there is one, asked to quit.
    connect(host_.get(), &TrayHost::quitRequested, this, [this] {
        closePanel();
        if (delegate_)
            delegate_->quitApplication();
    });
}

StatusBarView::~StatusBarView()
{
    // attachedWindow_ is a QPointer, so a window that is already gone reads as null here and
    // nothing is deleted twice.
    delete attachedWindow_;
}

void StatusBarView::updateTrayIcon()
{
    host_->setIcon(platform::Bundle::image(tabBarIconImage_, QSize(22, 22)));
    host_->show();
}

StatusBarView::Placement StatusBarView::anchor(const QRect &icon, const QPoint &pointer, const QRect &screen,
                                               const QSize &panel)
{
    Placement placed;
    placed.point =
        icon.isEmpty() ? QPointF(pointer) : QPointF(icon.x() + icon.width() / 2.0 - 3, icon.y() + icon.height());
    // The arrow starts below the point; it flips above only when the panel would run past the
    // screen's bottom.
    placed.side = ArrowPopupWindow::Below;
    if (screen.isEmpty())
        return placed;
    const double needed = panel.height() + frameExtra;
    // Example: the point's y is 22 and the panel is 200 tall, so it needs 22 + 200 + 25 = 247. On
    // a screen 1080 tall the arrow stays below; only past the bottom edge does it point up, at the
    // icon's top or at the pointer.
    if (placed.point.y() + needed > screen.y() + screen.height()) {
        placed.side = ArrowPopupWindow::Above;
        placed.point.setY(icon.isEmpty() ? pointer.y() : icon.y());
    }
    // Example: a 272-wide panel gives half = 136 + 25 - 10 = 151. On a screen at x 0 that is 1920
    // wide, the centre must lie within 151..1769. An icon centre at 108 clamps to 151, so the
    // shift is 43.
    const double half = panel.width() / 2.0 + frameExtra - 10;
    const double left = screen.x() + half;
    const double right = screen.x() + screen.width() - half;
    // When the screen is narrower than the panel, left passes right and no clamp range exists, so
    // the panel centres on the screen instead.
    const double centre = left <= right ? std::clamp(placed.point.x(), left, right) : screen.center().x();
    placed.shift = centre - placed.point.x();
    return placed;
}

void StatusBarView::mouseDown()
{
    // A click while the panel shows only hides it; the window stays until the next opening
    // replaces it.
    if (!hidden_) {
        hidePanel();
        return;
    }
    const qint64 now = deps_.clock->now();
    // Example: the panel hid on focus loss at t = 1000 and the click comes at t = 1200. Since 200
    // < 300 the click is swallowed, and the mark is cleared so the next click opens the panel.
    if (focusHiddenAt_ >= 0 && now - focusHiddenAt_ < focusClickMs) {
        focusHiddenAt_ = -1;
        return;
    }
    openPanel();
}

void StatusBarView::openPanel()
{
    hidden_ = false;
    isInWindow_ = false;
    pointerWasInPanel_ = false;
    if (attachedWindow_) {
        // It may still be handling an event of its own: it goes later, and tells us nothing more.
        attachedWindow_->setDelegate(nullptr);
        attachedWindow_->hide();
        attachedWindow_->deleteLater();
    }
    auto *view = new StatusView(deps_, this);
    statusView_ = view;
    // The pointer as it is at the click: where the panel goes when the host gives no icon frame.
    const QPoint pointer = host_->pointer();
    // view->size() is already the panel's size, because StatusView resizes itself in its
    // constructor.
    const Placement placed = anchor(host_->geometry(), pointer, screenAt(pointer), view->size());
    attachedWindow_ =
        StatusAttachedWindow::create(view, placed.point, nullptr, placed.side, distance, *deps_.systemVersion);
    ArrowPopupWindow::Bubble bubble = attachedWindow_->bubble();
    bubble.bodyShift = float(placed.shift);
    attachedWindow_->setBubble(bubble);
    // The delegate is set only after the shift is applied and before the window shows, so its
    // reports reach the new panel alone.
    attachedWindow_->setDelegate(this);
    attachedWindow_->show();
    attachedWindow_->raise();
    attachedWindow_->activateWindow();
    // Hosts that cannot tell when the pointer leaves the icon get the check that leaving would start.
    scheduleHideCheck();
}

void StatusBarView::hidePanel()
{
    if (attachedWindow_)
        attachedWindow_->hide();
    hidden_ = true;
}

void StatusBarView::scheduleHideCheck()
{
    if (hidden_ || !attachedWindow_)
        return;
    // The check compares this QPointer with attachedWindow_ when it fires, so a check from a
    // replaced or deleted panel does nothing.
    QPointer<StatusAttachedWindow> panel = attachedWindow_;
    deps_.clock->after(hideDelayMs, panel, [this, panel] {
        // Without an icon frame the pointer may still be on its way from the icon.
        if (panel == attachedWindow_ && (pointerWasInPanel_ || !host_->geometry().isEmpty()))
            hideUnlessPointed();
    });
}

bool StatusBarView::hideUnlessPointed()
{
    // The panel stays while it is hidden already, while the pointer is in the window, or while the
    // pointer is over the icon; only otherwise does it hide.
    if (hidden_ || isInWindow_ || pointerOverIcon())
        return false;
    hidePanel();
    return true;
}

bool StatusBarView::pointerOverIcon() const
{
    // isInSelf_ is set only by hosts that emit entered. For the others, the frame test below
    // decides, and an empty frame always reads as not over.
    if (isInSelf_)
        return true;
    const QRect icon = host_->geometry();
    return !icon.isEmpty() && icon.contains(host_->pointer());
}

void StatusBarView::mouseEntered()
{
    isInSelf_ = true;
}

void StatusBarView::mouseExited()
{
    isInSelf_ = false;
    // Leaving the icon starts the delayed check; entering starts none.
    scheduleHideCheck();
}

void StatusBarView::mouseInWindow(bool inside)
{
    isInWindow_ = inside;
    // pointerWasInPanel_ stays true once the pointer has been inside, and only openPanel clears
    // it, so later checks for icon-less hosts can hide the panel.
    pointerWasInPanel_ = pointerWasInPanel_ || inside;
    scheduleHideCheck();
}

void StatusBarView::panelLostFocus()
{
    // The time is recorded only when the panel actually hid, so mouseDown swallows only the click
    // that took the focus.
    if (hideUnlessPointed())
        focusHiddenAt_ = deps_.clock->now();
}

void StatusBarView::closePanel()
{
    hidePanel();
}

void StatusBarView::showMainWindow()
{
    closePanel();
    if (delegate_)
        delegate_->openMainWindow();
}
