/*
 * Implements the test harness. It builds the Large File Cleaner's deps over a switchable catalog
 * and the test's remover, makes a LargeFileSelection from them and hooks up the recording
 * delegate. Its helpers start scans and deletions, then spin the Qt event loop until the delegate
 * reports completion. Members are built in declaration order, so catalog and remover exist before
 * deps refers to them.
 */
#include "LargeFilesHarness.h"

#include "platform/PropertyList.h"
#include "platform/Run.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <utility>

namespace {

LargeFileCleanerDeps makeDeps(std::shared_ptr<platform::Catalog> catalog, std::shared_ptr<platform::MountTable> mounts,
                              const LargeFileCleanerDeps::Remover &remover)
{
    LargeFileCleanerDeps deps;
    deps.catalog = std::move(catalog);
    if (mounts)
        deps.mounts = std::move(mounts);
    // Captures the harness's remover by reference, so a remover set after construction is still
    // used; when it is empty, the real removeItem runs.
    deps.remove = [&remover](const platform::RemovalRoot &root, const std::string &path,
                             const std::optional<platform::ItemIdentity> &seen, const platform::RemovalWatch &watch) {
        return remover ? remover(root, path, seen, watch) : LargeFileCleanerDeps::removeItem(root, path, seen, watch);
    };
    return deps;
}

} // namespace

LargeFilesHarness::LargeFilesHarness(std::shared_ptr<platform::MountTable> mounts)
    : catalog(std::make_shared<SwitchedCatalog>(platform::services().catalog)),
      deps(makeDeps(catalog, std::move(mounts), remover)),
      selection(std::make_shared<LargeFileSelection>(deps)),
      controller(*selection)
{
    controller.setDelegate(&delegate);
}

LargeFilesHarness::~LargeFilesHarness()
{
    // The scan is stopped and the delegate detached before waiting, so no callback reaches the
    // delegate while it is being destroyed.
    controller.stopScan();
    deps.pause->setIsScanPause(false);
    controller.setDelegate(nullptr);
    // A removal still running holds the selection and calls the remover kept here.
    platform::Run::waitAll(std::chrono::seconds(10));
}

void LargeFilesHarness::useCatalog(std::shared_ptr<platform::Catalog> to)
{
    catalog->to = std::move(to);
}

std::shared_ptr<FileTree> LargeFilesHarness::start(const std::string &folder)
{
    auto tree = std::make_shared<FileTree>(folder);
    controller.enumerateRootFileNodes(tree);
    return tree;
}

std::shared_ptr<FileTree> LargeFilesHarness::scan(const std::string &folder)
{
    auto tree = start(folder);
    // The scan counts as done at 100 progress; the test fails if that is not reached within
    // waitFor's limit.
    EXPECT_TRUE(waitFor([this] { return controller.getProgress() >= 100; })) << "scan of " << folder;
    return tree;
}

bool LargeFilesHarness::waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Gives up after 30 seconds.
        if (timer.elapsed() > 30000) // generous: the hostile trees hold 100,000 nested folders
            return false;
        // Between checks, queued events run for up to 5 ms, which is how the scan's reports reach
        // the delegate.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

FileNode *LargeFilesHarness::find(FileTree &tree, const std::string &relative)
{
    // The tree's lock is held for the whole walk.
    auto lock = tree.lock();
    const FileNode::Children *list = &tree.roots();
    FileNode *node = nullptr;
    size_t from = 0;
    // Each pass takes the name up to the next slash or the end; for example, "top/mid" yields
    // "top" and then "mid", after which from passes the size and the loop ends.
    while (from <= relative.size()) {
        const size_t slash = std::min(relative.find('/', from), relative.size());
        const std::string name = relative.substr(from, slash - from);
        node = nullptr;
        // When two siblings share a name, the last one found is taken.
        for (const auto &member : *list)
            if (member->name() == name)
                node = member.get();
        if (!node)
            return nullptr;
        // as_const selects the const overload of children().
        list = &std::as_const(*node).children();
        from = slash + 1;
    }
    return node;
}

std::vector<std::string> LargeFilesHarness::listing(const FileNode::Children &list)
{
    std::vector<std::string> result;
    for (const auto &node : list)
        result.push_back(std::string(node->name()) + ':' + std::to_string(node->size()));
    return result;
}

bool LargeFilesHarness::deleteTicked(const std::shared_ptr<FileTree> &tree)
{
    // Cleared first so that the wait below cannot be satisfied by the 100 left over from an
    // earlier deletion.
    delegate.progress.clear();
    controller.deleteFilesWithDic(tree);
    return waitFor([this] { return !delegate.progress.empty() && delegate.progress.back().first == 100; });
}

bool LargeFilesHarness::protect(const std::string &path)
{
    // Points the services' bundle at this harness's temporary resources, then writes the plist
    // there with the path under key "0".
    platform::services().bundle = std::make_shared<FixedBundle>(resources.path(), QString());
    return platform::PropertyList::write(resources.path() + "/SystemFile.plist",
                                         QVariantMap{{"0", QString::fromStdString(path)}});
}
