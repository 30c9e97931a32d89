#pragma once

#include "startup/StartupItemsDeps.h"
#include "support/Doubles.h"
#include "support/TempTree.h"

#include <QByteArray>
#include <QStringList>

#include <map>
#include <string>

// Points the autostart folders (config/autostart, then etc/xdg/autostart and
// usr/etc/xdg/autostart), $XDG_DATA_HOME and $XDG_DATA_DIRS into a temporary tree (data/,
// system/) in a GNOME session, and puts the old ones back afterwards; log and dialogs go to
// doubles.
class AutostartFixture {
public:
    AutostartFixture();
    ~AutostartFixture();

    std::string autostart(const std::string &name = {}) const;
    // In the first system autostart folder.
    std::string systemAutostart(const std::string &name) const;
    // An application entry of the system data folder, with that desktop-file id.
    std::string application(const std::string &id, const std::string &name);
    // The .desktop files of the autostart folder, sorted.
    QStringList entries() const;

    // The real store over the tree's folders.
    StartupItemsDeps deps() const;

    TempTree tree;
    ServicesScope services;
    AutostartFolders folders;

private:
    std::map<const char *, std::pair<bool, QByteArray>> saved_;
};

// The arguments of an Exec value as the Desktop Entry rules read it: the string escapes
// undone first, then words split at spaces outside quotes, \" \` \$ \\ inside quotes, %%.
QStringList execArguments(const QString &exec);
