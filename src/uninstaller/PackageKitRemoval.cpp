#include "uninstaller/PackageKitRemoval.h"

#include <QStringList>

namespace {

QString dependents(PackageKitBus &bus, const QString &packageId, const QString &package)
{
    // Asked as a simulation that may take dependents along: what it would remove is what
    // needs the package.
    const PackageKitBus::Answer simulated =
        bus.transaction(QStringLiteral("RemovePackages"),
                        {QVariant::fromValue(PackageKitBus::flagSimulate), QStringList{packageId}, true, false});
    QStringList names;
    for (const auto &[info, id] : simulated.packages) {
        const QString name = PackageKitRemoval::nameOf(id);
        if (info == PackageKitBus::infoRemoving && name != package && !names.contains(name))
            names.push_back(name);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

QString PackageKitRemoval::nameOf(const QString &packageId)
{
    return packageId.section(';', 0, 0);
}

PackageKitRemoval::Outcome PackageKitRemoval::remove(PackageKitBus &bus, const QString &package)
{
    const PackageKitBus::Answer resolved = bus.transaction(
        QStringLiteral("Resolve"), {QVariant::fromValue(PackageKitBus::filterInstalled), QStringList{package}});
    if (!resolved.busError.isEmpty())
        return {false, QStringLiteral("PackageKit could not be asked: %1").arg(resolved.busError)};
    QString packageId;
    for (const auto &[info, id] : resolved.packages)
        if (nameOf(id) == package) {
            packageId = id;
            break;
        }
    if (packageId.isEmpty())
        return {false, QStringLiteral("PackageKit does not know %1 as installed").arg(package)};

    const PackageKitBus::Answer answer = bus.transaction(
        QStringLiteral("RemovePackages"), {QVariant::fromValue(quint64(0)), QStringList{packageId}, false, false});
    if (answer.busError.contains(QLatin1String("RefusedByPolicy"))
        || answer.busError.contains(QLatin1String("NotAuthorized"))
        || (answer.failed && answer.errorCode == PackageKitBus::errorNotAuthorized))
        return {false, QStringLiteral("authorisation was cancelled or refused")};
    if (!answer.busError.isEmpty())
        return {false, QStringLiteral("PackageKit could not be asked: %1").arg(answer.busError)};
    if (!answer.failed && answer.exit == PackageKitBus::exitSuccess)
        return {true, {}};
    if (answer.failed && answer.errorCode == PackageKitBus::errorDependencies) {
        const QString names = dependents(bus, packageId, package);
        return {false, QStringLiteral("other packages need it: %1").arg(names.isEmpty() ? answer.errorDetails : names)};
    }
    if ((answer.failed && answer.errorCode == PackageKitBus::errorCancelled)
        || answer.exit == PackageKitBus::exitCancelled)
        return {false, QStringLiteral("the removal was cancelled")};
    if (answer.failed && answer.errorCode == PackageKitBus::errorSystemPackage)
        return {false, QStringLiteral("PackageKit refused: it is a system package")};
    const QString details =
        answer.errorDetails.isEmpty() ? QStringLiteral("the transaction failed") : answer.errorDetails;
    return {false, QStringLiteral("PackageKit refused: %1").arg(details)};
}
