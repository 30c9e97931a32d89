#pragma once

#include "uninstaller/PackageKitBus.h"

#include <QString>

// Removes one installed package through PackageKit and nothing else: no package that depends
// on it (allow_deps false) and nothing that would become unneeded (autoremove false). When
// more would have to go, nothing is removed and the reason names those packages.
class PackageKitRemoval {
public:
    struct Outcome {
        bool removed = false;
        QString reason; // why not, in words for the end text
    };

    static Outcome remove(PackageKitBus &bus, const QString &package);

    // The name part of a package id ("name;version;arch;data").
    static QString nameOf(const QString &packageId);
};
