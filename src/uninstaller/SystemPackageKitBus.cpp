/*
 * Runs one PackageKit transaction on the system bus and waits for it on the calling thread. It
 * creates a transaction, subscribes a stack listener to that transaction's Package, ErrorCode and
 * Finished signals, marks it interactive and calls the method. Then it spins a local event loop
 * until Finished arrives or the time limit passes. Every outcome goes back in the listener's
 * Answer: bus failures and timeouts in busError, PackageKit errors in the error fields.
 */
#include "uninstaller/SystemPackageKitBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>

namespace {

const QString service = QStringLiteral("org.freedesktop.PackageKit");
const QString transactionInterface = QStringLiteral("org.freedesktop.PackageKit.Transaction");
// A removal waits for the user at polkit's prompt, then for the package manager.
constexpr int transactionLimitMs = 30 * 60 * 1000;

} // namespace

void PackageKitTransactionListener::package(uint info, const QString &packageId, const QString &)
{
    // Each Package signal appends its info value and package id; the summary text is dropped.
    answer.packages.emplace_back(info, packageId);
}

void PackageKitTransactionListener::errorCode(uint code, const QString &details)
{
    // An error does not end the wait; only Finished quits the loop.
    answer.failed = true;
    answer.errorCode = code;
    answer.errorDetails = details;
}

void PackageKitTransactionListener::transactionFinished(uint exit, uint)
{
    // The caller reads an exit of 0 as not finished, so this value is what marks completion.
    answer.exit = exit;
    emit finished();
}

std::shared_ptr<PackageKitBus> PackageKitBus::system()
{
    return std::make_shared<SystemPackageKitBus>();
}

PackageKitBus::Answer SystemPackageKitBus::transaction(const QString &method, const QVariantList &arguments)
{
    Answer failed;
    QDBusConnection bus = QDBusConnection::systemBus();
    // Falls back to a fixed text when Qt gives no error message.
    if (!bus.isConnected()) {
        failed.busError = bus.lastError().message();
        if (failed.busError.isEmpty())
            failed.busError = QStringLiteral("no system bus");
        return failed;
    }
    QDBusMessage create = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/PackageKit"),
                                                         service, QStringLiteral("CreateTransaction"));
    // CreateTransaction answers with the object path the new transaction's signals come from.
    const QDBusReply<QDBusObjectPath> created = bus.call(create);
    if (!created.isValid()) {
        failed.busError = created.error().message();
        return failed;
    }
    const QString path = created.value().path();
    PackageKitTransactionListener listener;
    // Subscribed before the method is called, so no signal of the transaction can come before the
    // listener is in place.
    bus.connect(service, path, transactionInterface, QStringLiteral("Package"), &listener,
                SLOT(package(uint, QString, QString)));
    bus.connect(service, path, transactionInterface, QStringLiteral("ErrorCode"), &listener,
                SLOT(errorCode(uint, QString)));
    bus.connect(service, path, transactionInterface, QStringLiteral("Finished"), &listener,
                SLOT(transactionFinished(uint, uint)));
    QDBusMessage hints =
        QDBusMessage::createMethodCall(service, path, transactionInterface, QStringLiteral("SetHints"));
    // SetHints' reply is not checked; a failure here only means polkit may not prompt.
    hints << QStringList{QStringLiteral("interactive=true")};
    bus.call(hints);

    QEventLoop loop;
    QObject::connect(&listener, &PackageKitTransactionListener::finished, &loop, &QEventLoop::quit);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, transactionInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call);
    // The method was refused outright, so there is nothing to wait for.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        listener.answer.busError = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return listener.answer;
    }
    // If Finished was already delivered while the call waited, exit is set and the loop is
    // skipped.
    if (listener.answer.exit == 0) {
        QTimer::singleShot(transactionLimitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A loop that ended by the timer leaves exit at 0, and the timeout text is set only if no bus
    // error is already there.
    if (listener.answer.exit == 0 && listener.answer.busError.isEmpty())
        listener.answer.busError = QStringLiteral("PackageKit did not finish the transaction in time");
    return listener.answer;
}
