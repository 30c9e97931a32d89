#pragma once

#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/TempTree.h"
#include "uninstaller/UninstallItem.h"

#include <QString>

#include <string>
#include <vector>

// A machine in a temporary folder: the standard folders of FakeFolders, with helpers that make
// application bundles and desktop entries there.
class UninstallFixture {
public:
    UninstallFixture();

    std::string home(const std::string &relative) const { return folders.roots.home + '/' + relative; }

    // <relative>/Contents/Info.plist with the keys that are not empty.
    std::string bundle(const std::string &relative, const QString &identifier, const QString &name = {},
                       const QString &version = {}, const QString &executable = {});
    std::string desktopEntry(const std::string &relative, const std::string &body);
    // An item as the listing makes it.
    static AppItem item(const std::string &path);

    ServicesScope scope;
    TempTree tree;
    FakeFolders folders{tree};
};

std::vector<std::string> pathsOf(const std::vector<AppItem> &items);
