/*
 * Provides two tray hosts. SystemTrayHost wraps a QSystemTrayIcon with a context menu and turns
 * trigger and double-click activations into clicked. TitleBarButtonHost makes a tool button in a
 * title bar, forwards its clicks, and reports Enter and Leave through an event filter. Both hosts
 * read the pointer from QCursor.
 */
#include "tray/TrayHost.h"

#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolButton>

SystemTrayHost::SystemTrayHost(QObject *parent)
    : TrayHost(parent), menu_(std::make_unique<QMenu>()), icon_(std::make_unique<QSystemTrayIcon>())
{
    icon_->setToolTip("Pumicor");
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only Trigger and DoubleClick count as clicks; Context opens the menu set below, and a
        // middle click does nothing.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit clicked();
    });
    menu_->addAction(tr("Open Pumicor"), this, &TrayHost::openRequested);
    menu_->addSeparator();
    menu_->addAction(tr("Quit"), this, &TrayHost::quitRequested);
    // The icon only borrows the menu; menu_ keeps ownership.
    icon_->setContextMenu(menu_.get());
}

SystemTrayHost::~SystemTrayHost()
{
    // The icon lets go of its menu before the menu goes.
    icon_.reset();
}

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
    // This is an empty rect where the platform does not give the frame, and StatusBarView then
    // treats the icon as having no frame.
    return icon_->geometry();
}

QPoint SystemTrayHost::pointer() const
{
    return QCursor::pos();
}

bool SystemTrayHost::isPresent() const
{
    // The host is present whenever a system tray is available at the moment of asking.
    return isAvailable();
}

TitleBarButtonHost::TitleBarButtonHost(QWidget *titleBar, const QRect &frame) : button_(new QToolButton(titleBar))
{
    button_->setObjectName("panelButton");
    button_->setToolTip(tr("Quick toggles, brightness and volume"));
    button_->setGeometry(frame);
    button_->setIconSize(QSize(16, 16));
    button_->setAutoRaise(true);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    // The host watches its own button, and the filter turns its crossings into the entered and
    // exited signals.
    button_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &TrayHost::clicked);
}

TitleBarButtonHost::~TitleBarButtonHost()
{
    // button_ is a QPointer, so when the title bar has already deleted the button, nothing is
    // deleted here.
    delete button_;
}

void TitleBarButtonHost::setIcon(const QPixmap &image)
{
    button_->setIcon(QIcon(image));
}

void TitleBarButtonHost::show()
{
    button_->show();
}

QRect TitleBarButtonHost::geometry() const
{
    // The frame is the button's top-left mapped to global coordinates, with the button's size.
    return QRect(button_->mapToGlobal(QPoint(0, 0)), button_->size());
}

QPoint TitleBarButtonHost::pointer() const
{
    return QCursor::pos();
}

bool TitleBarButtonHost::eventFilter(QObject *watched, QEvent *event)
{
    // Only the button is watched; it is not compared with, as it may be on its way out.
    if (event->type() == QEvent::Enter)
        emit entered();
    else if (event->type() == QEvent::Leave)
        emit exited();
    // Every event still goes on; the filter only listens.
    return TrayHost::eventFilter(watched, event);
}
