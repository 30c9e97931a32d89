#pragma once

#include "largefiles/FileTree.h"
#include "largefiles/LargeFileSelection.h"
#include "platform/Catalog.h"
#include "platform/MountTable.h"
#include "support/Doubles.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FakeCatalog;

// Records what the LargeFileSelection tells the page.
class RecordingDelegate : public LargeFileSelectionDelegate {
public:
    void reloadTreeList() override { ++reloads; }
    void changeProgressWithPoint(int percent, const QString &path) override { progress.emplace_back(percent, path); }
    void changeSelectAllButtonState(int state, int count) override { headers.emplace_back(state, count); }
    void removalFailed(const RemovalFailures &failed) override
    {
        failures.push_back(int(failed.size()));
        failureDetails.push_back(failed.detail());
    }

    int reloads = 0;
    std::vector<std::pair<int, QString>> progress;
    std::vector<std::pair<int, int>> headers;
    std::vector<int> failures; // one entry per deletion that left something
    QStringList failureDetails;
};

// A catalog that lists through whichever catalog the test chose last, so that a test may
// change it after the selection or the page was made.
class SwitchedCatalog : public platform::Catalog {
public:
    explicit SwitchedCatalog(std::shared_ptr<platform::Catalog> first) : to(std::move(first)) {}
    std::unique_ptr<Folder> open(const std::string &path, bool followLink) override
    {
        return to->open(path, followLink);
    }
    bool stat(const std::string &path, Entry &entry, bool followLink) override
    {
        return to->stat(path, entry, followLink);
    }
    std::string readLink(const std::string &path) override { return to->readLink(path); }

    std::shared_ptr<platform::Catalog> to;
};

// Services doubles, the Large File Cleaner's deps over them, a LargeFileSelection made with
// them and recorded by a delegate, and helpers to scan and wait.
class LargeFilesHarness {
public:
    // Without `mounts`, the services' mount table.
    explicit LargeFilesHarness(std::shared_ptr<platform::MountTable> mounts = nullptr);
    ~LargeFilesHarness();

    // Scans started from now on list through `catalog`.
    void useCatalog(std::shared_ptr<platform::Catalog> catalog);
    // Starts a scan of `folder` and returns its tree at once.
    std::shared_ptr<FileTree> start(const std::string &folder);
    // Scans `folder` to the end (fails the test after five seconds).
    std::shared_ptr<FileTree> scan(const std::string &folder);
    // Runs the event loop until `done` holds; false after five seconds.
    static bool waitFor(const std::function<bool()> &done);
    // The node at a path of names from the top level ("a/b"), nullptr when there is none.
    static FileNode *find(FileTree &tree, const std::string &relative);
    // "name:size" of a list in order, for comparisons.
    static std::vector<std::string> listing(const FileNode::Children &list);
    // Deletes what is ticked and waits for the 100 report.
    bool deleteTicked(const std::shared_ptr<FileTree> &tree);
    // Makes `path` the one protected entry, through resources of the harness's own.
    bool protect(const std::string &path);

    ServicesScope services;
    RecordingDelegate delegate;
    std::shared_ptr<SwitchedCatalog> catalog;
    // The removal the deps give; when empty, the real one.
    LargeFileCleanerDeps::Remover remover;
    // Shared with any page a test makes with them: the same catalog, removal and pause.
    LargeFileCleanerDeps deps;
    std::shared_ptr<LargeFileSelection> selection;
    LargeFileSelection &controller;
    QTemporaryDir resources;
};
