#include "junk/JunkScanner.h"

#include "platform/Catalog.h"
#include "shared/ItemSize.h"
#include "shared/SizeText.h"
#include "shared/StandardPlaces.h"

#include <sys/stat.h>
#include <utility>

JunkScanner::JunkScanner(std::shared_ptr<platform::Catalog> catalog, std::shared_ptr<const platform::MountTable> mounts,
                         FolderProvider folders)
    : catalog_(std::move(catalog)), mounts_(std::move(mounts)), folderProvider_(std::move(folders))
{
}

void JunkScanner::categoryFolders(int64_t index, std::vector<Folder> &folders)
{
    if (index == 4) {
        for (platform::TrashFolder &trash : StandardPlaces::trashFolders())
            folders.push_back({std::move(trash.path), std::move(trash.root)});
        return;
    }
    std::vector<std::string> paths;
    StandardPlaces::appendJunkRoots(index, paths);
    for (std::string &path : paths)
        folders.push_back({std::move(path), std::nullopt});
}

QStringList JunkScanner::getIcon() const
{
    return {"icon_system@2x.png", "icon_app@2x.png",   "icon_email@2x.png",
            "icon_itunes@2x.png", "icon_trash@2x.png", "ic_xcode@2x.png"};
}

QStringList JunkScanner::getName() const
{
    return {"System Junk", "App Junk", "Email Attachments", "iTunes Junk", "Trash Bin", "Xcode Junk"};
}

QStringList JunkScanner::subName() const
{
    return {"Remove all system junk files, useless logs/caches, etc.",
            "Remove junk files produced by applications.",
            "Remove the useless email attachments.",
            "Remove useless backups, junk files in iTunes.",
            "Empty the trash bin.",
            "Remove junk files of Xcode."};
}

JunkNodes JunkScanner::beginScan(const std::atomic<bool> &stop, std::shared_ptr<JunkScannerDelegate> listener) const
{
    const QStringList icons = getIcon(), names = getName(), subNames = subName();
    platform::Catalog &catalog = *catalog_;
    // A folder reached twice (through a link, say, or a bind mount) gives its items once.
    platform::IdentitySet listed;
    // One scan counts a file with several names, or a folder reached twice, once, at the first
    // item that holds it in scan order, whatever the category: the page adds the items' sizes
    // up across categories, so counting it again would show space that no clean can free.
    platform::IdentitySet counted;
    JunkNodes result;
    for (int index = 0; index < categoryCount; ++index) {
        std::vector<Folder> folders;
        folderProvider_(index, folders);
        auto category = std::make_shared<JunkNode>();
        category->title = names[index];
        category->subTitle = subNames[index];
        category->image = icons[index];
        uint64_t total = 0;
        if (!stop) {
            for (const auto &[folder, checked] : folders) {
                auto open = catalog.open(folder, true);
                const auto recorded = checked ? checked : platform::RemovalRoot::open(folder);
                if (!open || !recorded || recorded->device != open->device() || recorded->inode != open->inode()
                    || !listed.insert({open->device(), open->inode()}).second)
                    continue;
                const auto root = std::make_shared<const platform::RemovalRoot>(*recorded);
                // An App Junk item is shown under the application whose cache holds it.
                const QString owner = index == appJunkIndex ? StandardPlaces::appJunkOwner(folder) : QString();
                std::vector<platform::Catalog::Entry> batch;
                while (open->read(batch, 40) > 0) {
                    for (platform::Catalog::Entry &entry : batch) {
                        if (entry.isDirectory() && !listed.insert({entry.device, entry.inode}).second)
                            continue;
                        platform::FileRef ref;
                        ref.path = platform::joinPath(folder, entry.name);
                        ref.entry = std::move(entry);
                        const uint64_t bytes = ItemSize::of(ref, catalog, *mounts_, counted);
                        auto item = std::make_shared<JunkNode>();
                        item->path = ref.path;
                        item->root = root;
                        item->identity = platform::ItemIdentity::of(ref.entry);
                        // Where no birth time tells a remade folder from this one, its generation
                        // does; a folder is opened for it, never anything else.
                        if (ref.entry.isDirectory() && !ref.entry.born)
                            if (const auto opened = open->openChild(ref.entry))
                                item->identity.generation = opened->generation();
                        item->size = SizeText::format(bytes);
                        item->title =
                            owner.isEmpty()
                                ? QString::fromStdString(ref.entry.name)
                                : QStringLiteral("%1 \u203A %2").arg(owner, QString::fromStdString(ref.entry.name));
                        item->selectState = index < tickedCategories ? 1 : 0;
                        total += bytes;
                        category->children.push_back(item->path);
                        category->detailChildren.push_back(item);
                        if (listener)
                            listener->itemFound(item->path);
                    }
                    batch.clear();
                }
            }
        }
        category->size = SizeText::format(total);
        result.push_back(category);
        if (listener)
            listener->categoryDone(index);
    }
    return result;
}
