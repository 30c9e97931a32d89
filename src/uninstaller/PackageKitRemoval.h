#pragma once

#include "uninstaller/PackageKitBus.h"

#include <QString>
#include <QStringList>

#include <map>
#include <string>

// Removes installed packages through PackageKit and nothing else. Not every backend keeps to
// "allow_deps false" (apt's takes the packages that depend on one along), so each package's
// removal is simulated first: when it would take any package the user did not choose, that
// package is not removed and the reason names the others. The rest go in one transaction,
// and whether each is gone is what the dpkg database says afterwards (a package left with its
// configuration files only is gone), not what the transaction said.
class PackageKitRemoval {
public:
    struct Outcome {
        bool removed = false;
        QString reason; // why not, in words for the end text
    };

    // An outcome for each of the packages, by name.
    static std::map<QString, Outcome> remove(PackageKitBus &bus, const QStringList &packages,
                                             const std::string &dpkgRoot);

    // The name part of a package id ("name;version;arch;data").
    static QString nameOf(const QString &packageId);
};
