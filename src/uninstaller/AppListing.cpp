/*
 * Walks a folder tree through the catalog and reports each `.app` bundle directory whose item is
 * not marked as a system app to the callback. FolderWalk yields the entries. Pseudo-file-system
 * folders and bundles are skipped instead of entered. A RemovalRoot for the bundle's parent folder
 * is shared by consecutive bundles of that folder, and RelatedAppFilesScanner builds the item from
 * the bundle path and that root. The stop flag is checked before each entry.
 */
#include "uninstaller/AppListing.h"

#include "platform/Catalog.h"
#include "platform/FolderWalk.h"
#include "platform/ItemRemover.h"
#include "platform/MountTable.h"
#include "uninstaller/RelatedAppFilesScanner.h"

namespace {

bool isBundleName(const std::string &name)
{
    const std::string extension = ".app";
    // The name must be longer than the extension, so "X.app" (5 characters) passes and a bare
    // ".app" (4) does not.
    return name.size() > extension.size()
           && name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

} // namespace

void AppListing::applicationsInPath(const UninstallerDeps &context, const std::string &folder, const Found &found,
                                    const std::atomic<bool> *stop)
{
    const platform::PseudoFileSystems pseudo(*context.mounts);
    auto top = context.catalog->open(folder, true);
    if (!top || pseudo.contains(top->device()))
        return;
    platform::FolderWalk walk(std::move(top), folder);
    std::string rootPath;
    std::shared_ptr<const platform::RemovalRoot> root;
    while (walk.next()) {
        if (stop && stop->load())
            return;
        const platform::Catalog::Entry &entry = walk.entry();
        if (!entry.isDirectory())
            continue;
        if (pseudo.contains(entry.device)) {
            walk.skip();
            continue;
        }
        if (!isBundleName(entry.name))
            continue;
        walk.skip();
        // The root is reopened only when the parent folder changes. A failed open leaves it null,
        // so this bundle is passed over and the next one tries the open again.
        if (!root || rootPath != walk.folderPath()) {
            rootPath = walk.folderPath();
            auto opened = platform::RemovalRoot::open(rootPath);
            root = opened ? std::make_shared<const platform::RemovalRoot>(std::move(*opened)) : nullptr;
        }
        if (!root)
            continue;
        AppItem item = RelatedAppFilesScanner::constructItem(walk.path(), root);
        if (!item->isSystemApp)
            found(std::move(item));
    }
}
