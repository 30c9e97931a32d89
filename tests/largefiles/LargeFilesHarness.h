#pragma once

#include "largefiles/FileTree.h"
#include "largefiles/LargeFileSelection.h"
#include "support/Doubles.h"

#include <QString>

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

// Services doubles, a recording delegate on the LargeFileSelection, and helpers to scan and wait.
class LargeFilesHarness {
public:
    LargeFilesHarness();
    ~LargeFilesHarness();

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

    ServicesScope services;
    RecordingDelegate delegate;
    LargeFileSelection &controller;
};
