#include "uninstaller/UninstallRemover.h"

#include "platform/DisplayPath.h"
#include "platform/Log.h"
#include "platform/Run.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>

UninstallRemover::UninstallRemover(PlainRemoval plain) : plain_(std::move(plain)) {}

UninstallRemover::~UninstallRemover()
{
    authorization_.freeAuthorization();
}

int UninstallRemover::removeWithOwnRights(const UninstallItem &item)
{
    if (!item.root)
        return ESTALE;
    platform::ItemRemover remover;
    remover.makeOwnFoldersDeletable([&item](int error) {
        platform::log(QStringLiteral("Set deletable attributed failed: %1 (%2)")
                          .arg(QString::fromLocal8Bit(std::strerror(error)), platform::displayPath(item.path)));
    });
    return remover.remove(*item.root, item.path, item.identity);
}

int UninstallRemover::executeDelete(const std::vector<AppItem> &items)
{
    std::vector<AppItem> trashFiles;
    std::set<std::string> paths;
    for (const AppItem &item : items)
        if (paths.insert(item->path).second)
            trashFiles.push_back(item);
    auto self = shared_from_this();
    platform::Run::global(std::make_shared<platform::Run>(), [self, trashFiles](platform::Run &run) {
        for (const AppItem &item : trashFiles) {
            // On quit the item in hand is finished and the rest left as they are.
            if (run.isStopped())
                return;
            bool wasGone = false;
            const bool removed = self->removeTrahFile(*item, wasGone);
            if (!self->delegate_)
                continue;
            if (removed)
                self->delegate_->deleteRelatedFile(item, wasGone);
            else
                self->delegate_->deleteRelatedFileFail(item);
        }
    });
    return int(trashFiles.size());
}

bool UninstallRemover::removeTrahFile(const UninstallItem &item, bool &wasGone)
{
    wasGone = false;
    if (item.root) {
        struct stat st {};
        const int error = platform::lookBelow(*item.root, item.path, st);
        if (error == ENOENT || error == ENOTDIR) {
            wasGone = true;
            return true;
        }
    }
    const int error = plain_(item);
    if (error == 0)
        return true;
    // A link, another mount or a changed item is refused with the right as well.
    if ((error != EACCES && error != EPERM) || !item.root)
        return false;
    if (!authorization_.allocAuthorization()) {
        platform::log(QStringLiteral("Alloc authorization failed!!!"));
        return false;
    }
    if (!authorization_.removeWithRight(*item.root, item.path, item.identity)) {
        platform::log(QStringLiteral("Clean file by authorization failed: %1").arg(platform::displayPath(item.path)));
        return false;
    }
    return true;
}
