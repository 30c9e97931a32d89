#pragma once

#include "platform/ItemRemover.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <string>

// One application, widget, plug-in or related file as the Uninstaller lists it. Lists hold
// shared pointers and compare items by pointer: the ticked lists hold the very objects of the
// type lists. Made on any thread; once handed to the main thread only the main thread changes it.
class UninstallItem {
public:
    UninstallItem();

    // The icon: a theme icon name or an icon file of a desktop entry; empty for the icon the
    // desktop gives the path itself. Workers carry names, the page makes the image.
    QString image;
    QString name;
    std::string path;
    QString bundleID;
    bool isSystemApp = false;
    QString bundleVersion;
    QDateTime date;
    QString isSystemAppStr;
    QString size;
    bool bIsGetSize = false;

    // Where the item was when it was listed: the folder that held it and who it was. A removal
    // refuses an item that is not there any more as it was seen.
    std::shared_ptr<const platform::RemovalRoot> root;
    std::optional<platform::ItemIdentity> identity;
};

using AppItem = std::shared_ptr<UninstallItem>;
