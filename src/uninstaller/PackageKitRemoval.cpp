/*
 * Removes packages in three kinds of bus transaction. Resolve finds the chosen names among
 * installed packages. A simulated RemovePackages for each resolved package shows what else it
 * would take. One real RemovePackages then runs for the packages accepted. Every name starts with
 * a "not known as installed" outcome that later steps replace. reasonFor turns a failed Answer
 * into words, and succeeded decides whether a transaction did what it was asked.
 */
#include "uninstaller/PackageKitRemoval.h"

#include "platform/PackageDatabase.h"

namespace {

// One wording shared by the bus-error branch and the authorisation-check branch below.
const QString notRunning = QStringLiteral("the package service is not running");

// Why a transaction did not do what it was asked, in words for the end text. PackageKit or
// polkit being away from the bus is not the user's refusal.
QString reasonFor(const PackageKitBus::Answer &answer)
{
    const QString &error = answer.busError;
    // A bus error is looked at first: the call itself failed, so no signals came to judge by.
    if (!error.isEmpty()) {
        if (error.contains(QLatin1String("RefusedByPolicy")) || error.contains(QLatin1String("NotAuthorized")))
            return QStringLiteral("authorisation was cancelled or refused");
        if (error.contains(QLatin1String("not provided by any")) || error.contains(QLatin1String("ServiceUnknown"))
            || error.contains(QLatin1String("NameHasNoOwner")) || error.contains(QLatin1String("no system bus"))
            || error.contains(QLatin1String("NoReply")) || error.contains(QLatin1String("did not receive a reply")))
            return notRunning;
        return QStringLiteral("PackageKit could not be asked: %1").arg(error);
    }
    // A not-authorized code whose details say the authentication check failed is reported as the
    // service not running.
    if (answer.failed && answer.errorCode == PackageKitBus::errorNotAuthorized)
        return answer.errorDetails.contains(QLatin1String("Failed to check for authentication"), Qt::CaseInsensitive)
                   ? notRunning
                   : QStringLiteral("authorisation was cancelled or refused");
    // Cancellation is recognised by either the error code or the Finished exit.
    if ((answer.failed && answer.errorCode == PackageKitBus::errorCancelled)
        || answer.exit == PackageKitBus::exitCancelled)
        return QStringLiteral("the removal was cancelled");
    if (answer.failed && answer.errorCode == PackageKitBus::errorSystemPackage)
        return QStringLiteral("PackageKit refused: it is a system package");
    if (answer.failed && answer.errorCode == PackageKitBus::errorDependencies)
        return QStringLiteral("other packages need it: %1").arg(answer.errorDetails);
    return QStringLiteral("PackageKit refused: %1")
        .arg(answer.errorDetails.isEmpty() ? QStringLiteral("the transaction failed") : answer.errorDetails);
}

bool succeeded(const PackageKitBus::Answer &answer)
{
    // All three must hold: no bus error, no ErrorCode signal and an exit of 1.
    return answer.busError.isEmpty() && !answer.failed && answer.exit == PackageKitBus::exitSuccess;
}

} // namespace

QString PackageKitRemoval::nameOf(const QString &packageId)
{
    // "hello;2.10;amd64;installed" gives "hello". An id without ';' is returned whole.
    return packageId.section(';', 0, 0);
}

std::map<QString, PackageKitRemoval::Outcome> PackageKitRemoval::remove(PackageKitBus &bus, const QStringList &packages,
                                                                        const std::string &dpkgRoot)
{
    std::map<QString, Outcome> outcomes;
    for (const QString &package : packages)
        outcomes[package] = {false, QStringLiteral("PackageKit does not know %1 as installed").arg(package)};
    const PackageKitBus::Answer resolved =
        bus.transaction(QStringLiteral("Resolve"), {QVariant::fromValue(PackageKitBus::filterInstalled), packages});
    // A failed Resolve gives every package the same reason, and nothing else is tried.
    if (!succeeded(resolved)) {
        for (auto &[package, outcome] : outcomes)
            outcome.reason = reasonFor(resolved);
        return outcomes;
    }
    std::map<QString, QString> ids;
    // Only ids whose name was asked for are kept. emplace keeps the first id seen when a name
    // appears twice.
    for (const auto &[info, id] : resolved.packages)
        if (outcomes.count(nameOf(id)))
            ids.emplace(nameOf(id), id);

    QStringList accepted;
    std::vector<std::string> acceptedNames;
    for (const auto &[package, id] : ids) {
        const PackageKitBus::Answer simulated =
            bus.transaction(QStringLiteral("RemovePackages"),
                            {QVariant::fromValue(PackageKitBus::flagSimulate), QStringList{id}, true, false});
        if (!succeeded(simulated)) {
            outcomes[package].reason = reasonFor(simulated);
            continue;
        }
        QStringList others;
        // Only names outside the user's choice block a removal. If a and b are both chosen and a's
        // simulation touches a and b, a is still accepted.
        for (const auto &[info, touched] : simulated.packages) {
            const QString name = nameOf(touched);
            if (!packages.contains(name) && !others.contains(name))
                others.push_back(name);
        }
        if (!others.isEmpty()) {
            outcomes[package].reason = QStringLiteral("removing %1 would also remove %2; nothing was removed")
                                           .arg(package, others.join(QStringLiteral(", ")));
            continue;
        }
        accepted.push_back(id);
        acceptedNames.push_back(package.toStdString());
    }
    // With nothing accepted, no real transaction is sent.
    if (accepted.isEmpty())
        return outcomes;

    const PackageKitBus::Answer answer =
        bus.transaction(QStringLiteral("RemovePackages"), {QVariant::fromValue(quint64(0)), accepted, false, false});
    // The database is read whatever the answer said, so a failed transaction that still removed a
    // package counts as removed.
    const auto stillThere = platform::PackageDatabase::stillInstalled(dpkgRoot, acceptedNames);
    for (const std::string &name : acceptedNames) {
        Outcome &outcome = outcomes[QString::fromStdString(name)];
        outcome.removed = !stillThere.count(name);
        // A package still listed gets the transaction's reason, or, if the transaction reported
        // success, a note that dpkg disagrees.
        if (!outcome.removed)
            outcome.reason = succeeded(answer)
                                 ? QStringLiteral("PackageKit finished, but dpkg still lists %1 as installed")
                                       .arg(QString::fromStdString(name))
                                 : reasonFor(answer);
    }
    return outcomes;
}
