#pragma once

#include "tray/StatusAttachedWindow.h"
#include "tray/StatusView.h"

#include <QObject>
#include <QPointer>

#include <memory>

class TrayHost;

class StatusBarViewDelegate {
public:
    virtual ~StatusBarViewDelegate() = default;
    // Shows the main window when it is closed, else closes it.
    virtual void showMainWindow() {}
};

// Pumicor's tray icon and its panel. A click on the icon opens a new panel (every opening
// reads every state afresh) or hides the one shown. The panel hides 1 s after the pointer has
// left both the icon and the panel, or when it loses the keyboard focus with the pointer
// outside both. The checks are delays of the services' clock; a check meant for a panel that
// has been replaced since does nothing. While the panel is hidden nothing runs.
class StatusBarView : public QObject, public StatusViewDelegate, public StatusAttachedWindowDelegate {
    Q_OBJECT
public:
    static constexpr int hideDelayMs = 1000;
    // A click this soon after the panel hid for losing the focus is the click that took the
    // focus away: it closes, it does not reopen.
    static constexpr int focusClickMs = 300;

    explicit StatusBarView(std::unique_ptr<TrayHost> host, QObject *parent = nullptr);
    ~StatusBarView() override;

    void setDelegate(StatusBarViewDelegate *delegate) { delegate_ = delegate; }
    void setTabBarIconImage(const QString &image) { tabBarIconImage_ = image; }
    QString tabBarIconImage() const { return tabBarIconImage_; }
    // Puts the icon image in the tray.
    void changeTabarIconImage();

    void mouseDown();
    void mouseEntered();
    void mouseExited();
    void mouseInWindow(bool inside) override;
    void isHiddenWindow() override;
    void cleanWindow() override;
    void showMainWindow() override;

    bool panelHidden() const { return hidden_; }
    TrayHost *host() const { return host_.get(); }
    StatusView *statusView() const { return statusView_; }
    StatusAttachedWindow *attachedWindow() const { return attachedWindow_; }

    // Where the panel's arrow points and the side it hangs on (below the icon, or above it when
    // there is no room below), moved sideways so the panel stays on the screen.
    static QPointF anchor(const QRect &icon, const QPoint &pointer, const QRect &screen, const QSize &panel,
                          int *side);

private:
    void openPanel();
    void hidePanel();
    void scheduleHideCheck();
    bool pointerOverIcon() const;

    std::unique_ptr<TrayHost> host_;
    StatusBarViewDelegate *delegate_ = nullptr;
    QString tabBarIconImage_;
    QPointer<StatusView> statusView_;
    QPointer<StatusAttachedWindow> attachedWindow_;
    bool isInSelf_ = false;
    bool isInWindow_ = false;
    bool hidden_ = true;
    qint64 focusHiddenAt_ = -1;
};
