#pragma once

#include "platform/ItemRemover.h"

#include <string>

class AdminSession;

// Removes one junk item through the removal service, with the administrator right when needed.
class JunkFileNode {
public:
    static JunkFileNode &shareInstall();

    // Removes the item below `root` (the folder the scan found it in) while it is still who
    // the scan saw: 0 when it is gone afterwards, else the errno value that kept it (ESTALE
    // for an item that changed). An entry of a trash folder takes its ".trashinfo" record
    // along, so the trash does not list a ghost.
    int removeFile(const platform::RemovalRoot &root, const std::string &path, const platform::ItemIdentity &seen);

    // The record a trash keeps of its entry `path`; empty when `path` is not a trash entry.
    static std::string trashInfoPath(const std::string &path);

private:
    AdminSession *author = nullptr;
};
