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
    // Shows the main window and brings it to the front.
    virtual void openMainWindow() {}
    // Quits Pumicor, asking first while a tool is at work.
    virtual void quitApplication() {}
};

// Pumicor's tray icon and its panel. A click on the icon opens a new panel (every opening
// reads every state afresh) or hides the one shown. The panel hides 1 s after the pointer has
// left both the icon and the panel, or when it loses the keyboard focus with the pointer
// outside both. A host that gives no icon frame (the StatusNotifierItem trays) cannot tell
// whether the pointer is over the icon: there the panel opens at the pointer and the delayed
// checks leave it alone until the pointer has been in it once. The checks are delays of the
// deps' clock; a check meant for a panel that has been replaced since does nothing. While
// the panel is hidden nothing runs.
class StatusBarView : public QObject, public StatusViewDelegate, public StatusAttachedWindowDelegate {
    Q_OBJECT
public:
    static constexpr int hideDelayMs = 1000;
    // A click this soon after the panel hid for losing the focus is the click that took the
    // focus away: it closes, it does not reopen.
    static constexpr int focusClickMs = 300;

    StatusBarView(std::unique_ptr<TrayHost> host, TrayDeps deps, QObject *parent = nullptr);
    ~StatusBarView() override;

    void setDelegate(StatusBarViewDelegate *delegate) { delegate_ = delegate; }
    void setTabBarIconImage(const QString &image) { tabBarIconImage_ = image; }
    QString tabBarIconImage() const { return tabBarIconImage_; }
    // Puts the icon image in the tray.
    void updateTrayIcon();

    void mouseDown();
    void mouseEntered();
    void mouseExited();
    void mouseInWindow(bool inside) override;
    void panelLostFocus() override;
    void closePanel() override;
    void showMainWindow() override;

    bool panelHidden() const { return hidden_; }
    TrayHost *host() const { return host_.get(); }
    StatusView *statusView() const { return statusView_; }
    StatusAttachedWindow *attachedWindow() const { return attachedWindow_; }

    struct Placement {
        QPointF point;    // where the arrow points: the icon's centre, or the pointer
        int side = 0;     // below the point, or above it when there is no room below
        double shift = 0; // how far the panel moves sideways from centred to stay on the screen
    };
    static Placement anchor(const QRect &icon, const QPoint &pointer, const QRect &screen, const QSize &panel);

private:
    void openPanel();
    void hidePanel();
    void scheduleHideCheck();
    // Hides the panel unless the pointer is over it or the icon; true when it did.
    bool hideUnlessPointed();
    bool pointerOverIcon() const;

    std::unique_ptr<TrayHost> host_;
    TrayDeps deps_;
    StatusBarViewDelegate *delegate_ = nullptr;
    QString tabBarIconImage_;
    QPointer<StatusView> statusView_;
    QPointer<StatusAttachedWindow> attachedWindow_;
    bool isInSelf_ = false;
    bool isInWindow_ = false;
    bool hidden_ = true;
    bool pointerWasInPanel_ = false;
    qint64 focusHiddenAt_ = -1;
};
