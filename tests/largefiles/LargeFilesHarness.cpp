#include "LargeFilesHarness.h"

#include "largefiles/ScanPauseGate.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <utility>

LargeFilesHarness::LargeFilesHarness() : controller(LargeFileSelection::getController())
{
    ScanPauseGate::shareInit().setIsScanPause(false);
    controller.setDelegate(&delegate);
    controller.setRemover({});
}

LargeFilesHarness::~LargeFilesHarness()
{
    controller.stopScan();
    ScanPauseGate::shareInit().setIsScanPause(false);
    controller.setDelegate(nullptr);
    controller.setRemover({});
}

void LargeFilesHarness::useCatalog(std::shared_ptr<platform::Catalog> catalog)
{
    platform::services().catalog = std::move(catalog);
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
    EXPECT_TRUE(waitFor([this] { return controller.getProgress() >= 100; })) << "scan of " << folder;
    return tree;
}

bool LargeFilesHarness::waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30000) // generous: the hostile trees hold 100,000 nested folders
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

FileNode *LargeFilesHarness::find(FileTree &tree, const std::string &relative)
{
    auto lock = tree.lock();
    const FileNode::Children *list = &tree.roots();
    FileNode *node = nullptr;
    size_t from = 0;
    while (from <= relative.size()) {
        const size_t slash = std::min(relative.find('/', from), relative.size());
        const std::string name = relative.substr(from, slash - from);
        node = nullptr;
        for (const auto &member : *list)
            if (member->name() == name)
                node = member.get();
        if (!node)
            return nullptr;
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
    delegate.progress.clear();
    controller.deleteFilesWithDic(tree);
    return waitFor([this] { return !delegate.progress.empty() && delegate.progress.back().first == 100; });
}
