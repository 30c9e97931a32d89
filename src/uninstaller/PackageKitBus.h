#pragma once

#include <QString>
#include <QVariantList>

#include <memory>
#include <utility>
#include <vector>

// PackageKit's D-Bus interface, one transaction at a time: CreateTransaction on
// org.freedesktop.PackageKit, then one method on the transaction, with what the transaction
// said until it finished. Tests put a double in its place. Blocking: call it from a worker.
class PackageKitBus {
public:
    // What a finished transaction said.
    struct Answer {
        QString busError;                               // the call itself failed: its D-Bus error
        std::vector<std::pair<uint, QString>> packages; // Package signals: info and package id
        bool failed = false;                            // an ErrorCode signal came
        uint errorCode = 0;
        QString errorDetails;
        uint exit = 0; // Finished's exit: 1 success, 2 failed, 3 cancelled
    };

    // PackageKit's enumerations as its D-Bus interface sends them.
    static constexpr uint exitSuccess = 1;
    static constexpr uint exitCancelled = 3;
    static constexpr uint errorDependencies = 13;  // dep-resolution-failed
    static constexpr uint errorCancelled = 17;     // transaction-cancelled
    static constexpr uint errorSystemPackage = 20; // cannot-remove-system-package
    static constexpr uint errorNotAuthorized = 48; // not-authorized
    static constexpr uint infoRemoving = 13;
    static constexpr quint64 filterInstalled = 1u << 2;
    static constexpr quint64 flagSimulate = 1u << 2;

    virtual ~PackageKitBus() = default;
    virtual Answer transaction(const QString &method, const QVariantList &arguments) = 0;

    // PackageKit on the system bus.
    static std::shared_ptr<PackageKitBus> system();
};
