/*
 * Talks to the session's screen saver over D-Bus with blocking calls limited to timeoutMs. call
 * builds a method call whose interface name is the service name, logs any reply that is not a
 * normal reply, and returns it. setActive tries GNOME's service first and then the freedesktop
 * one. inhibit and unInhibit use only the freedesktop service.
 */
#include "tray/ScreenSaverBus.h"

#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

QDBusMessage call(const QString &method, const QVariantList &arguments,
                  const QString &service = QStringLiteral("org.freedesktop.ScreenSaver"),
                  const QString &path = QStringLiteral("/org/freedesktop/ScreenSaver"))
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, service, method);
    message.setArguments(arguments);
    // QDBus::Block waits up to 3000 ms. An error or a timeout comes back as an error message
    // rather than a ReplyMessage.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, DBusScreenSaver::timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        platform::log(QString("Screen saver %1 failed: %2").arg(method, reply.errorMessage()));
    return reply;
}

} // namespace

bool DBusScreenSaver::setActive(bool active, platform::PathError *failure)
{
    // A GNOME refusal has already been logged by call and simply falls through to the freedesktop
    // service.
    if (call("SetActive", {active}, "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver").type()
        == QDBusMessage::ReplyMessage)
        return true;
    const QDBusMessage reply = call("SetActive", {active});
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (failure)
        *failure = {0, "org.freedesktop.ScreenSaver", reply.errorMessage().toStdString()};
    return false;
}

std::optional<quint32> DBusScreenSaver::inhibit(const QString &application, const QString &reason)
{
    const QDBusMessage reply = call("Inhibit", {application, reason});
    // A valid reply carries exactly one argument, the cookie; any other shape counts as refused.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    bool ok = false;
    // ok stays false when the argument cannot be read as an unsigned integer, and then no cookie
    // is returned.
    const quint32 cookie = reply.arguments().front().toUInt(&ok);
    return ok ? std::optional<quint32>(cookie) : std::nullopt;
}

bool DBusScreenSaver::unInhibit(quint32 cookie)
{
    return call("UnInhibit", {cookie}).type() == QDBusMessage::ReplyMessage;
}
