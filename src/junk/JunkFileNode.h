#pragma once

#include "platform/ItemRemover.h"

#include <string>

class AdminSession;

// Removes one junk item through the removal service, with the administrator right when needed.
class JunkFileNode {
public:
    static JunkFileNode &shareInstall();

    // True when the item below `root` (the folder the scan found it in) is gone afterwards.
    // An entry of a trash folder takes its ".trashinfo" record along, so the trash does not
    // list a ghost.
    bool removeFile(const platform::RemovalRoot &root, const std::string &path);

    // The record a trash keeps of its entry `path`; empty when `path` is not a trash entry.
    static std::string trashInfoPath(const std::string &path);

private:
    AdminSession *author = nullptr;
};
