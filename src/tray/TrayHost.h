#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QToolButton>

#include <memory>

class QMenu;
class QSystemTrayIcon;

// Where the panel's icon lives: the desktop's system tray, or a button of our own where the
// desktop has no tray. Tests put a double in its place.
class TrayHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setIcon(const QPixmap &image) = 0;
    virtual void show() = 0;
    // The icon's frame on the screen; empty when the host does not say.
    virtual QRect geometry() const = 0;
    // Where the pointer is on the screen.
    virtual QPoint pointer() const = 0;
    // Whether the place the icon lives in is there now (a tray can go away while we run).
    virtual bool isPresent() const = 0;

signals:
    void clicked();
    // Only hosts that can tell report the pointer crossing the icon.
    void entered();
    void exited();
    // The icon's context menu, where the host has one.
    void openRequested();
    void quitRequested();
};

// QSystemTrayIcon: it reports clicks but not the pointer, so whether the pointer is over the
// icon is judged from its frame when asked. Its context menu opens Pumicor or quits it.
class SystemTrayHost : public TrayHost {
    Q_OBJECT
public:
    explicit SystemTrayHost(QObject *parent = nullptr);
    ~SystemTrayHost() override;

    static bool isAvailable();

    void setIcon(const QPixmap &image) override;
    void show() override;
    QRect geometry() const override;
    QPoint pointer() const override;
    bool isPresent() const override;

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

// A button in the main window's title bar, for desktops without a tray (GNOME as it ships):
// the panel hangs below it.
class TitleBarButtonHost : public TrayHost {
    Q_OBJECT
public:
    // The button is made in `titleBar` at `frame` and goes with this host.
    TitleBarButtonHost(QWidget *titleBar, const QRect &frame);
    ~TitleBarButtonHost() override;

    QToolButton *button() const { return button_; }

    void setIcon(const QPixmap &image) override;
    void show() override;
    QRect geometry() const override;
    QPoint pointer() const override;
    bool isPresent() const override { return true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QToolButton> button_;
};
