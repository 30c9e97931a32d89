#pragma once

#include "duplicates/DuplicateCleanerDeps.h"
#include "duplicates/DuplicateCopyDeletion.h"
#include "duplicates/DuplicateSearchRun.h"
#include "duplicates/DuplicateSelection.h"
#include "duplicates/DuplicateTypeTrees.h"

#include "platform/Clock.h"
#include "shared/RemovalFailures.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// What the Duplicate Cleaner's pages decide, without a widget: the folder searched, which
// page shows, the progress, the tree on display and its ticks, the sorting, the counts in
// the title, and which copies Delete removes. The pages show it and pass the user's actions
// on; its signals say what to show again.
class DuplicatePageModel : public QObject {
    Q_OBJECT
public:
    enum class Page { Start, Progress, Review };
    // Where the latest search stands. Found: its results are in, the review follows shortly.
    enum class Phase { Idle, Searching, Stopping, Found, Done };
    enum class SortKey { None, Name, Size, Date };

    // The pauses of the pages, in milliseconds.
    static constexpr int kPathPoll = 100;
    static constexpr int kProgressPoll = 20;
    static constexpr int kStopToStart = 1500;
    static constexpr int kFoundToReview = 1000;
    static constexpr int kConfirmToDelete = 500;

    explicit DuplicatePageModel(DuplicateCleanerDeps deps = {}, QObject *parent = nullptr);
    // What the pages over the model build with (the clock of their check boxes).
    const DuplicateCleanerDeps &deps() const { return deps_; }

    // --- Choosing the folder and searching ---
    // A dropped path: searched when it is a folder, else ignored.
    void drop(const std::string &path);
    void choose(const std::string &path);
    void stopSearch();
    void goBack();

    // --- Review ---
    void selectSegment(int segment);
    // A click on the box of a group or a copy of the tree on display.
    void clickBox(const TreeNode *node);
    // The user agreed to tick the last unticked copy of its group.
    void confirmTickEveryCopy(const TreeNodePtr &copy);
    // The header box: on ticks every copy but each group's last, off clears every tick.
    void tickAll(bool on);
    // A click on a column's title: the same column again reverses the order.
    void sortBy(SortKey key);
    // The copy a row's menu opens or reveals; none for a group.
    std::optional<std::string> menuPath(const TreeNode *node) const;
    void open(const std::string &path) const;
    void reveal(const std::string &path) const;

    // --- Deletion ---
    // The user confirmed: the ticked copies go, after a pause that lets the question close.
    void deleteTicked();

    Page page() const { return page_; }
    Phase phase() const { return phase_; }
    // Neither a search nor a deletion is under way: the boxes take clicks.
    bool isSettled() const { return settled_; }
    bool isDeleting() const { return deleting_; }
    const std::string &searchPath() const { return searchPath_; }
    // The folder as the title shows it while it is searched, shortened, and in full.
    QString pathTitle() const;
    QString pathTip() const;
    // Whether the title shows the counts yet rather than the path.
    bool showsCounts() const { return showsCounts_; }
    // "N files in <segment>": the copies of the tree on display.
    const QString &filesPart() const { return filesPart_; }
    size_t tickedCount() const { return selection_.tickedNodes().size(); }
    bool canDelete() const { return !selection_.isEmpty() && !deleting_; }
    DuplicateSelection::HeaderState headerState() const { return DuplicateSelection::headerState(tree_); }
    // The percentage shown: from 6 on, never going back.
    uint64_t progress() const { return progress_; }
    const std::string &currentFile() const { return currentFile_; }
    int segment() const { return segment_; }
    const TreeNodePtr &tree() const { return tree_; }
    const DuplicateTypeTrees &trees() const { return trees_; }
    // The order shown; None when the last column clicked sorts nothing.
    SortKey sortKey() const { return sortKey_.value_or(SortKey::None); }
    bool sortDescending() const { return sortDescending_; }

signals:
    void pageChanged();
    void phaseChanged();
    void pathChanged();
    void progressChanged();
    void currentFileChanged();
    // Another tree is on display.
    void treeChanged();
    // The ticks, the counts or the title changed.
    void ticksChanged();
    // Around a reorder of the tree on display.
    void sortAboutToChange();
    void sortChanged();
    // A copy or a group leaves the tree on display between these two.
    void rowAboutToBeRemoved(const TreeNode *node);
    void rowRemoved();
    // Ticking this copy would tick every copy of its group: the user is asked first.
    void askTickEveryCopy(const TreeNodePtr &copy);
    void deletingChanged();
    void deletingCopy(const std::string &path);
    void notRemoved(const RemovalFailures &failures);

private:
    void setPage(Page page);
    void setPhase(Phase phase);
    void pollProgress();
    void found(const TreeNodePtr &all);
    void showTree();
    void countFiles();
    void startDeletion();
    void copyRemoved(const TreeNodePtr &copy);
    void removeGroup(const TreeNodePtr &group);
    void deletionFinished(const RemovalFailures &failures);

    DuplicateCleanerDeps deps_;
    DuplicateSearchRun search_;
    DuplicateCopyDeletion deletion_;
    Page page_ = Page::Start;
    Phase phase_ = Phase::Idle;
    bool settled_ = true;
    bool deleting_ = false;

    std::string searchPath_;
    platform::Repeat pathPoll_;
    platform::Repeat progressPoll_;
    uint64_t progress_ = 0;
    std::string currentFile_;

    DuplicateTypeTrees trees_;
    TreeNodePtr tree_;
    int segment_ = 0;
    DuplicateSelection selection_;
    std::optional<SortKey> sortKey_;
    bool sortDescending_ = false;
    bool showsCounts_ = false;
    QString filesPart_; // kept apart from the rest of the title, so a comma in a name is harmless

    std::vector<TreeNodePtr> removedCopies_;
};
