#pragma once

#include "platform/StandardFolders.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// Where the tools look on this machine: junk category roots, trash folders and application folders.
class StandardPlaces {
public:
    StandardPlaces() = delete;

    // Appends the root folders of junk category `index` (0 System Junk ... 5 Xcode Junk)
    // that are not listed yet; any other index appends nothing.
    static void appendJunkRoots(int64_t index, std::vector<std::string> &paths);
    // The name of the application whose cache folder this is, for a folder of App Junk
    // (a Flatpak's "~/.var/app/<id>/cache", a Snap's "~/snap/<name>/common/.cache"): the
    // Name of its desktop entry, else its id or snap name; empty for any other folder.
    static QString appJunkOwner(const std::string &folder);
    static void appendTrashPaths(std::vector<std::string> &paths);
    // The trash folders of appendTrashPaths, each with who it was when its rules were checked.
    static std::vector<platform::TrashFolder> trashFolders();
    static std::vector<std::string> applicationFolders();
};
