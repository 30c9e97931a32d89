#pragma once

#include "uninstaller/PackageKitBus.h"

#include <QObject>

// Collects the signals of one PackageKit transaction on the thread that runs it.
class PackageKitTransactionListener : public QObject {
    Q_OBJECT
public:
    PackageKitBus::Answer answer;

signals:
    void finished();

public slots:
    void package(uint info, const QString &packageId, const QString &summary);
    void errorCode(uint code, const QString &details);
    void transactionFinished(uint exit, uint runtime);
};

// PackageKit on the system bus, asked as an interactive client so that polkit may ask the user.
class SystemPackageKitBus : public PackageKitBus {
public:
    Answer transaction(const QString &method, const QVariantList &arguments) override;
};
