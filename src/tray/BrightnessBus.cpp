/*
 * Calls logind's Session.SetBrightness for the "auto" session on the system bus, blocking for up
 * to timeoutMs, and turns the reply into 0 or an errno code.
 */
#include "tray/BrightnessBus.h"

#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <cerrno>

int LogindBrightness::setBrightness(const QString &subsystem, const QString &name, quint32 value)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                                       "org.freedesktop.login1.Session", "SetBrightness");
    message << subsystem << name << value;
    const QDBusMessage reply = QDBusConnection::systemBus().call(message, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return 0;
    platform::log(QString("logind SetBrightness: %1").arg(reply.errorMessage()));
    // Access denied maps to EACCES. Any other error, a timeout included, maps to EIO after its
    // message is logged.
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ? EACCES : EIO;
}
