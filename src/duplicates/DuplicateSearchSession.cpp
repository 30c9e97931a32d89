/*
 * Wraps one DuplicateSearch engine for the page. beginSearchAtPath creates the engine under the
 * lock and runs it on the calling thread, while progress, stop and current-path calls fetch the
 * engine pointer under the same lock and reach it from other threads. A stop asked for before the
 * engine exists is remembered and handed on once it is made. getDuplicateFiles turns the engine's
 * bundle and file groups into a tree: a root, one group node per group carrying the sum of its
 * copies' sizes, and one leaf per copy.
 */
#include "duplicates/DuplicateSearchSession.h"

#include "duplicates/DuplicateSearch.h"
#include "platform/DisplayPath.h"
#include "platform/Log.h"

#include <sys/stat.h>

DuplicateSearchSession::DuplicateSearchSession(const DuplicateCleanerDeps &deps) : deps_(deps) {}
DuplicateSearchSession::~DuplicateSearchSession() = default;

void DuplicateSearchSession::setSearchOption(bool searchHidden, bool searchSystem)
{
    searchHiddenFiles_ = searchHidden;
    searchSystemFolders_ = searchSystem;
}

void DuplicateSearchSession::beginSearchAtPath(const std::string &path, uint64_t limitSize)
{
    // The engine is published in search_ under the lock but run outside it, so getProgress,
    // stopSearch and getCurrentSearchFile can lock briefly throughout the search instead of
    // waiting for it to finish.
    std::shared_ptr<DuplicateSearch> engine;
    {
        std::lock_guard lock(mutex_);
        if (search_) {
            platform::log(QStringLiteral("error need reinit: %1 is not searched, this session has its search already")
                              .arg(platform::displayPath(path)));
            return;
        }
        platform::log(
            QStringLiteral(" -INFO:search Path:%1  limitedsize:%2").arg(QString::fromStdString(path)).arg(limitSize));
        currentSearchPath_ = path;
        engine = std::make_shared<DuplicateSearch>(deps_);
        engine->setSearchOption(searchHiddenFiles_, searchSystemFolders_);
        search_ = engine;
    }
    // Checked after search_ is set. A stopSearch that came earlier only set the flag and is
    // applied here, and one that comes later finds the engine through search_, so neither is lost.
    if (stopRequested_)
        engine->stopSearch();
    engine->searchDuplicateFileAtPath(path, limitSize);
}

uint64_t DuplicateSearchSession::getProgress()
{
    auto engine = this->engine();
    return engine ? engine->getProgress() : 0;
}

void DuplicateSearchSession::stopSearch()
{
    stopRequested_ = true;
    if (auto engine = this->engine())
        engine->stopSearch();
}

std::string DuplicateSearchSession::getCurrentSearchFile()
{
    auto engine = this->engine();
    const std::string current = engine ? engine->getCurrentSearchPath() : std::string();
    std::lock_guard lock(mutex_);
    // An empty answer from the engine keeps the last path seen, which starts as the path this
    // search was started with.
    if (!current.empty())
        currentSearchPath_ = current;
    return currentSearchPath_;
}

std::shared_ptr<DuplicateSearch> DuplicateSearchSession::engine()
{
    std::lock_guard lock(mutex_);
    return search_;
}

namespace {

TreeNodePtr copyNode(std::string path, uint64_t size, const QDateTime &modified,
                     std::optional<platform::ItemIdentity> identity = std::nullopt)
{
    auto data = SimpleNodeData::leafDataWithName(std::move(path));
    data->iconRep = data->name;
    data->fileSize = size;
    data->modificationDate = modified;
    data->identity = identity;
    return std::make_shared<SimpleTreeNode>(std::move(data));
}

TreeNodePtr groupNode(std::string name, const QString &extension, const std::vector<TreeNodePtr> &copies)
{
    auto data = SimpleNodeData::groupDataWithName(std::move(name));
    data->extendName = extension;
    data->iconRep = extension.toStdString();
    auto group = std::make_shared<SimpleTreeNode>(std::move(data));
    for (const TreeNodePtr &copy : copies) {
        group->nodeData().fileSize += copy->nodeData().fileSize;
        group->appendChild(copy);
    }
    return group;
}

// The text after the name's last dot; empty (but present) when there is none.
QString extensionOf(const std::string &name)
{
    const size_t dot = name.find_last_of('.');
    // A dot at position 0, as in ".profile", marks a hidden name rather than an extension, so such
    // names get an empty extension.
    if (dot == std::string::npos || dot == 0)
        return QStringLiteral("");
    return QString::fromStdString(name.substr(dot + 1));
}

} // namespace

bool DuplicateSearchSession::getDuplicateFiles(TreeNodePtr &root)
{
    auto engine = this->engine();
    if (!engine)
        return false;
    std::vector<FileGroup> files;
    std::vector<AppGroup> bundles;
    engine->getAllDuplicateFile(files);
    engine->getAllAppDuplicateDir(bundles);
    if (files.empty() && bundles.empty())
        return false;
    // Each call appends this call's results to found_ and foundApps_ again, so calling twice keeps
    // two copies.
    found_.insert(found_.end(), files.begin(), files.end());
    foundApps_.insert(foundApps_.end(), bundles.begin(), bundles.end());

    auto all = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName("Root"));
    for (const AppGroup &group : bundles) {
        std::vector<TreeNodePtr> copies;
        for (const AppItemPtr &bundle : group)
            copies.push_back(copyNode(bundle->directoryPathName, bundle->directorySize, {}));
        // Bundle groups are named after their last member's directory name and shown with the
        // fixed extension APP.
        all->appendChild(groupNode(group.back()->directoryName, QStringLiteral("APP"), copies));
    }
    // The group is named after its first member, which is shown last.
    for (const FileGroup &group : files) {
        std::vector<TreeNodePtr> copies;
        // Index i % size visits 1, 2, …, size-1, then 0. For three members that is 1, 2, 0, so the
        // first member becomes the last child.
        for (size_t i = 1; i <= group.size(); ++i) {
            const FileRecord &item = *group[i % group.size()];
            copies.push_back(copyNode(
                item.filePathName, item.fileSize, item.modificationDate,
                platform::ItemIdentity{item.device, item.inode, item.fileSize, S_IFREG, item.modified, item.changed}));
        }
        const std::string name = group.front()->fileName();
        all->appendChild(groupNode(name, extensionOf(name), copies));
    }
    root = all;
    return true;
}
