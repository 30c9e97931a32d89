#include "tray/TrayHost.h"

#include <QCursor>
#include <QIcon>
#include <QSystemTrayIcon>

SystemTrayHost::SystemTrayHost(QObject *parent) : TrayHost(parent), icon_(std::make_unique<QSystemTrayIcon>())
{
    icon_->setToolTip("Pumicor");
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit clicked();
    });
}

SystemTrayHost::~SystemTrayHost() = default;

bool SystemTrayHost::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayHost::setIcon(const QPixmap &image)
{
    icon_->setIcon(QIcon(image));
}

void SystemTrayHost::show()
{
    icon_->show();
}

QRect SystemTrayHost::geometry() const
{
    return icon_->geometry();
}

QPoint SystemTrayHost::pointer() const
{
    return QCursor::pos();
}
