#pragma once

#include "largefiles/LargeFileCleanerDeps.h"
#include "largefiles/LargeFileSelection.h"
#include "platform/Clock.h"
#include "shared/RemovalFailures.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class FileNode;
class FileTree;

// What the Large File Cleaner's page decides, without a widget: which face shows, the scan
// of the chosen folder (running, paused, ended) and its progress, the ticks and how they
// spread, the header box and the selection line, when Delete may be used and what it
// removes, and where a deletion ends. The page shows it and passes the user's actions on;
// its signals say what to show again.
class LargeFilesPageModel : public QObject, private LargeFileSelectionDelegate {
    Q_OBJECT
public:
    enum class Page { Start, List };
    // The header box: none, every top-level entry or some ticked.
    enum HeaderState { None = 0, All = 1, Some = 2 };

    // How often the list is refreshed during a scan, and the pause before a confirmed
    // deletion starts, in milliseconds.
    static constexpr int refreshMs = 2000;
    static constexpr int removeDelayMs = 500;

    explicit LargeFilesPageModel(LargeFileCleanerDeps deps = {}, QObject *parent = nullptr);
    ~LargeFilesPageModel() override;
    // What the page over the model builds with (the clock of its check boxes, its modal runner).
    const LargeFileCleanerDeps &deps() const { return deps_; }

    // --- The start page ---
    // A folder chosen or dropped: scanned when it lists at least one entry, else ignored.
    void choose(const std::string &folder);

    // --- The scan ---
    void pauseOrResume();
    void stopScan();
    // Back to the start page, ending a scan that has not.
    void goBack();
    // The timer's refresh, and the one after every change of the ticks: the list reloads,
    // the progress is read while the scan is unfinished, and its end is noticed.
    void refresh();

    // --- Ticks (nothing while the scan runs unpaused) ---
    // A click on a row's box; a protected entry has none.
    void clickBox(FileNode *node);
    // A click on the header box: unticks all when all are ticked, else ticks all.
    void clickHeaderBox();
    // A folder row opened: its tick passes to its children, unless it is partly ticked.
    void expanded(FileNode *node);
    void collapsed(FileNode *node);
    void reveal(const FileNode &node);

    // --- Deletion ---
    // Whether Delete acts: something is ticked and the scan has ended.
    bool canDelete() const;
    // The user confirmed: what is ticked goes, after a pause that lets the question close.
    void deleteTicked();
    void stopDeletion();
    // The progress window has closed on the deletion's last report.
    void deletionEnded();

    Page page() const { return page_; }
    const std::shared_ptr<FileTree> &tree() const { return tree_; }
    // The chosen folder as the list page's title shows it.
    const QString &folderTitle() const { return folderTitle_; }
    // From the start of a scan until it reaches 100 or is stopped: the progress area shows
    // rather than the selection line.
    bool isUnfinished() const { return unfinished_; }
    // A scan runs, not paused: the boxes and Delete take no click.
    bool isScanning() const { return unfinished_ && !isPaused(); }
    bool isPaused() const;
    // The scan's percentage as the bar and its label show it.
    float progress() const { return progress_; }
    const QString &progressText() const { return progressText_; }
    HeaderState headerState() const { return headerState_; }
    // "Selected: N items": what Delete would remove, entries inside folders included.
    QString selectionText() const;

signals:
    void pageChanged();
    // The scan started, paused, resumed or ended.
    void scanChanged();
    void progressChanged();
    // The list's rows or their ticks changed: it reloads.
    void listChanged();
    // The header box, the selection line or whether Delete acts changed.
    void ticksChanged();
    // A deletion started: its progress window opens, and hears each report.
    void deletionStarted();
    void deletionProgress(int percent, const QString &path);
    void notRemoved(const RemovalFailures &failures);

private:
    void reloadTreeList() override { refresh(); }
    void changeProgressWithPoint(int percent, const QString &path) override;
    void changeSelectAllButtonState(int state, int count) override;
    void removalFailed(const RemovalFailures &failures) override;

    void setPage(Page page);
    void readProgress();
    void setProgress(float progress, const QString &text);
    void endScan();
    void startDeletion();

    LargeFileCleanerDeps deps_;
    std::shared_ptr<LargeFileSelection> selection_;
    std::shared_ptr<FileTree> tree_;
    Page page_ = Page::Start;
    QString folderTitle_;
    bool unfinished_ = false;
    platform::Repeat refreshTimer_;
    float progress_ = 0;
    QString progressText_;
    HeaderState headerState_ = None;
    int tickedCount_ = 0;
};
