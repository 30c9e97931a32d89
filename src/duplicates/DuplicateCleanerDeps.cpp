/*
 * Supplies the default session factory and remover that the deps structure names, so that
 * replacing them in tests avoids the admin session.
 */
#include "duplicates/DuplicateCleanerDeps.h"

#include "duplicates/DuplicateSearchSession.h"

#include "shared/AdminSession.h"

std::shared_ptr<DuplicateSearchSession> DuplicateCleanerDeps::newSession(const DuplicateCleanerDeps &deps)
{
    return std::make_shared<DuplicateSearchSession>(deps);
}

platform::PathError DuplicateCleanerDeps::removeWithAdminSession(const platform::RemovalRoot &root,
                                                                 const std::string &path,
                                                                 const std::optional<platform::ItemIdentity> &expected,
                                                                 const platform::RemovalWatch &watch)
{
    // Passes the removal unchanged to the process-wide administrator session and returns its
    // PathError.
    return AdminSession::shared().removePath(root, path, expected, watch);
}
