#include "tray/StatusBarView.h"

#include "tray/TrayHost.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Services.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

constexpr float distance = 5;
// What the window adds around the panel on the arrow's side: margin, arrow, distance, shadow.
constexpr int frameExtra = 2 + 10 + 5 + 8;

QRect screenAt(const QPoint &point)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

StatusBarView::StatusBarView(std::unique_ptr<TrayHost> host, QObject *parent) : QObject(parent), host_(std::move(host))
{
    connect(host_.get(), &TrayHost::clicked, this, &StatusBarView::mouseDown);
    connect(host_.get(), &TrayHost::entered, this, &StatusBarView::mouseEntered);
    connect(host_.get(), &TrayHost::exited, this, &StatusBarView::mouseExited);
}

StatusBarView::~StatusBarView()
{
    delete attachedWindow_;
}

void StatusBarView::changeTabarIconImage()
{
    host_->setIcon(platform::Bundle::image(tabBarIconImage_, QSize(22, 22)));
    host_->show();
}

QPointF StatusBarView::anchor(const QRect &icon, const QPoint &pointer, const QRect &screen, const QSize &panel,
                              int *side)
{
    QPointF point = icon.isEmpty() ? QPointF(pointer) : QPointF(icon.x() + icon.width() / 2.0 - 3, icon.y() + icon.height());
    *side = ArrowPopupWindow::Below;
    if (screen.isEmpty())
        return point;
    const double needed = panel.height() + frameExtra;
    if (point.y() + needed > screen.y() + screen.height()) {
        *side = ArrowPopupWindow::Above;
        point.setY(icon.isEmpty() ? pointer.y() : icon.y());
    }
    const double half = panel.width() / 2.0 + frameExtra - 10;
    const double left = screen.x() + half;
    const double right = screen.x() + screen.width() - half;
    point.setX(left <= right ? std::clamp(point.x(), left, right) : screen.center().x());
    return point;
}

void StatusBarView::mouseDown()
{
    if (!hidden_) {
        hidePanel();
        return;
    }
    const qint64 now = platform::services().clock->now();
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
    if (attachedWindow_) {
        // It may still be handling an event of its own: it goes later, and tells us nothing more.
        attachedWindow_->setMattachedWDelegate(nullptr);
        attachedWindow_->hide();
        attachedWindow_->deleteLater();
    }
    auto *view = new StatusView(this);
    statusView_ = view;
    int side = ArrowPopupWindow::Below;
    const QPoint pointer = host_->pointer();
    const QPointF point = anchor(host_->geometry(), pointer, screenAt(pointer), view->size(), &side);
    attachedWindow_ = StatusAttachedWindow::create(view, point, nullptr, side, distance);
    attachedWindow_->setMattachedWDelegate(this);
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
    QPointer<StatusAttachedWindow> panel = attachedWindow_;
    platform::services().clock->after(hideDelayMs, panel, [this, panel] {
        if (panel == attachedWindow_)
            isHiddenWindow();
    });
}

bool StatusBarView::pointerOverIcon() const
{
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
    scheduleHideCheck();
}

void StatusBarView::mouseInWindow(bool inside)
{
    isInWindow_ = inside;
    scheduleHideCheck();
}

void StatusBarView::isHiddenWindow()
{
    if (hidden_ || isInWindow_ || pointerOverIcon())
        return;
    hidePanel();
    focusHiddenAt_ = platform::services().clock->now();
}

void StatusBarView::cleanWindow()
{
    hidePanel();
}

void StatusBarView::showMainWindow()
{
    cleanWindow();
    if (delegate_)
        delegate_->showMainWindow();
}
