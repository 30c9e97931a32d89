/*
 * Builds the Junk Cleaner's categories. For each index below categoryCount it asks the folder
 * provider for folders, lists each folder's entries in batches, and sizes each entry. Each entry
 * becomes a child item of a category node that carries that category's title, subtitle and icon.
 * Found paths and per-category progress are posted to the listener on the main thread. The scan
 * itself runs on the calling thread and checks the stop flag only between categories.
 */
#include "fastClean/FastCleanScanFile.h"

#include "Public/CommUti.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"

#include <set>
#include <utility>

FastCleanScanFile &FastCleanScanFile::shareInstall()
{
    static FastCleanScanFile *instance = new FastCleanScanFile; // workers may still use it at exit
    return *instance;
}

// The provider fills the folder list for a category index.
FastCleanScanFile::FastCleanScanFile() : folderProvider_(&CommUti::folderPath) {}

QStringList FastCleanScanFile::getIcon() const
{
    return {"icon_system@2x.png", "icon_app@2x.png", "icon_email@2x.png",
            "icon_itunes@2x.png", "icon_trash@2x.png", "ic_xcode@2x.png"};
}

QStringList FastCleanScanFile::getName() const
{
    return {"System Junk", "App Junk", "Email Attachments", "iTunes Junk", "Trash Bin", "Xcode Junk"};
}

QStringList FastCleanScanFile::subName() const
{
    return {"Remove all system junk files, useless logs/caches, etc.",
            "Remove junk files produced by applications.",
            "Remove the useless email attachments.",
            "Remove useless backups, junk files in iTunes.",
            "Empty the trash bin.",
            "Remove junk files of Xcode."};
}

ZKTreeNodes FastCleanScanFile::beginScan(const std::atomic<bool> &stop,
                                         std::shared_ptr<FastCleanScanFileDelegate> listener) const
{
    // These three lists are indexed by category, so categoryCount must not exceed their six
    // entries.
    const QStringList icons = getIcon(), names = getName(), subNames = subName();
    const std::shared_ptr<platform::Catalog> catalog = platform::services().catalog;
    // An entry reached through two folders (a folder and a link to it, say) is one item.
    std::set<std::pair<dev_t, ino_t>> seen;
    ZKTreeNodes result;
    for (int index = 0; index < categoryCount; ++index) {
        std::vector<std::string> folders;
        folderProvider_(index, folders);
        auto category = std::make_shared<ZKTreeNode>();
        category->title = names[index];
        category->subTitle = subNames[index];
        category->image = icons[index];
        uint64_t total = 0;
        // A stop skips only the listing: the remaining categories still come back empty with size
        // 0 and still report progress.
        if (!stop) {
            for (const std::string &folder : folders) {
                auto open = catalog->open(folder, true);
                // A folder that cannot be opened is skipped without a message.
                if (!open)
                    continue;
                std::vector<platform::Catalog::Entry> batch;
                // Reads at most 40 entries at a time, and stops when read returns 0 or less.
                while (open->read(batch, 40) > 0) {
                    for (platform::Catalog::Entry &entry : batch) {
                        if (!seen.emplace(entry.device, entry.inode).second)
                            continue;
                        platform::FileRef ref;
                        ref.path = platform::joinPath(folder, entry.name);
                        ref.entry = std::move(entry);
                        const uint64_t bytes = CommUti::sizeOfFileRef(ref, *catalog);
                        auto item = std::make_shared<ZKTreeNode>();
                        item->path = ref.path;
                        item->size = CommUti::convertVolSpace(bytes);
                        item->title = QString::fromStdString(ref.entry.name);
                        // Categories 0 to 2 start ticked, and those from index 3 on start
                        // unticked.
                        item->selectState = index >= 3 ? 0 : 1;
                        // Raw bytes are summed and converted once, so rounding in the conversion
                        // does not add up across items.
                        total += bytes;
                        category->children.push_back(item->path);
                        category->detailChildren.push_back(item);
                        if (listener)
                            platform::Dispatch::mainAsync([listener, path = item->path] { listener->getPath(path); });
                    }
                    // The entries were moved out, so the batch is emptied before the next read.
                    batch.clear();
                }
            }
        }
        category->size = CommUti::convertVolSpace(total);
        result.push_back(category);
        if (listener)
            platform::Dispatch::mainAsync([listener, index] { listener->getProgress(index); });
    }
    return result;
}
