#pragma once

#include <QObject>
#include <QPixmap>
#include <QRect>

#include <memory>

class QSystemTrayIcon;

// Where the tray icon lives: the desktop's system tray. Tests put a double in its place.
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

signals:
    void clicked();
    // Only hosts that can tell report the pointer crossing the icon.
    void entered();
    void exited();
};

// QSystemTrayIcon: it reports clicks but not the pointer, so whether the pointer is over the
// icon is judged from its frame when asked.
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

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};
