/*
 * Deletes a path through the authorization object. When the path lies directly inside the home
 * trash, or inside a volume trash of the current uid, it also deletes the matching .trashinfo
 * record. The record's path is built by swapping the trash's "files" folder for "info".
 */
#include "fastClean/FastCleanFileNode.h"

#include "Public/QvAuthorization.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"


FastCleanFileNode &FastCleanFileNode::shareInstall()
{
    // The instance is never deleted, so no destructor runs at exit.
    static FastCleanFileNode *instance = new FastCleanFileNode; // workers may still use it at exit
    return *instance;
}

std::string FastCleanFileNode::trashInfoPath(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    // A name with no slash, one at the root, or a path ending in a slash has no record.
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        return {};
    const std::string folder = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    const std::string volumeTrashEnd = "/.Trash-" + std::to_string(platform::services().folders->roots().uid) + "/files";
    const bool inHomeTrash = folder == platform::services().folders->homeTrash();
    const bool inVolumeTrash = folder.size() > volumeTrashEnd.size()
        && folder.compare(folder.size() - volumeTrashEnd.size(), volumeTrashEnd.size(), volumeTrashEnd) == 0;
    if (!inHomeTrash && !inVolumeTrash)
        return {};
    // Drops the 5 characters of "files" and keeps the slash before them. For example,
    // /mnt/d/.Trash-1000/files/x becomes /mnt/d/.Trash-1000/info/x.trashinfo.
    return folder.substr(0, folder.size() - 5) + "info/" + name + ".trashinfo";
}

bool FastCleanFileNode::removeFile(const std::string &path)
{
    if (!author)
        author = &QvAuthorization::shareQvAuthorization();
    if (!author->synFastRemovePath(path))
        return false;
    const std::string info = trashInfoPath(path);
    // Failing to remove the record is ignored: the result depends only on the file itself.
    if (!info.empty())
        author->synFastRemovePath(info);
    return true;
}
