/*
 * Removes a scanned junk item through the admin session and, when the item sits in a trash's files
 * folder, also removes that trash's .trashinfo record for it. trashInfoPath works on the path text
 * alone, and remove asks for it only once the item itself is gone.
 */
#include "junk/JunkFileNode.h"

#include "platform/StandardFolders.h"
#include "shared/AdminSession.h"

JunkFileNode::JunkFileNode(std::shared_ptr<platform::StandardFolders> folders, AdminSession &session)
    : folders_(std::move(folders)), session_(session)
{
}

std::string JunkFileNode::trashInfoPath(const std::string &path) const
{
    const size_t slash = path.find_last_of('/');
    // No slash, a slash only at the start ("/x") or a trailing slash leaves no name to look up, so
    // there is no record.
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        return {};
    const std::string folder = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    const std::string uid = std::to_string(folders_->roots().uid);
    const auto below = [&folder](const std::string &end) {
        return folder.size() > end.size() && folder.ends_with(end);
    };
    const bool inHomeTrash = folder == folders_->homeTrash();
    // With uid 1000, "/mnt/.Trash-1000/files/a.txt" passes because its folder ends in
    // "/.Trash-1000/files" with more before it; dropping "files" gives
    // "/mnt/.Trash-1000/info/a.txt.trashinfo".
    if (!inHomeTrash && !below("/.Trash-" + uid + "/files") && !below("/.Trash/" + uid + "/files"))
        return {};
    return folder.substr(0, folder.size() - 5) + "info/" + name + ".trashinfo";
}

platform::PathError JunkFileNode::remove(const platform::RemovalRoot &root, const std::string &path,
                                         const platform::ItemIdentity &seen, const platform::RemovalWatch &watch)
{
    if (platform::PathError error = session_.removePath(root, path, seen, watch))
        return error;
    const std::string info = trashInfoPath(path);
    if (info.empty())
        return {};
    // The record lies beside the trash's files folder, so it is reached from that folder's parent.
    if (const auto trash = root.parent())
        session_.tryRemovePath(*trash, info);
    return {};
}
