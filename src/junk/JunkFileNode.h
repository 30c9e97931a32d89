#pragma once

#include "junk/JunkRemover.h"

#include <memory>
#include <string>

class AdminSession;
namespace platform {
class StandardFolders;
}

// Removes one junk item through the removal service, with the administrator right when needed.
class JunkFileNode : public JunkRemover {
public:
    JunkFileNode(std::shared_ptr<platform::StandardFolders> folders, AdminSession &session);

    // An entry of a trash folder takes its ".trashinfo" record along, so the trash does not
    // list a ghost.
    platform::PathError remove(const platform::RemovalRoot &root, const std::string &path,
                               const platform::ItemIdentity &seen, const platform::RemovalWatch &watch) override;

    // The record a trash keeps of its entry `path`; empty when `path` is not a trash entry.
    std::string trashInfoPath(const std::string &path) const;

private:
    std::shared_ptr<platform::StandardFolders> folders_;
    AdminSession &session_;
};
