#pragma once

#include "duplicates/DuplicateSelection.h"
#include "duplicates/DuplicateTypeTrees.h"
#include "duplicates/DuplicateCleanerWorkDelegate.h"

#include "kit/CheckButtonCell.h"
#include "kit/DragOneFileView.h"
#include "kit/DeleteConfirmWindow.h"
#include "kit/NewOutlineView.h"
#include "platform/Clock.h"
#include "platform/Run.h"
#include "shared/RemovalFailures.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class ProgressAnimation;
class DuplicateSearchSession;
class DuplicateOutlineModel;
class QButtonGroup;
class QLabel;
class QToolButton;
class BarProgressView;
class TextImageButton;
class PlainImageButton;

// The Duplicate Cleaner's work: the start page (choose a folder), the progress page (the
// search on a worker) and the review page (the outline of groups, ticks, sorting, Open /
// Reveal and the deletion of the ticked copies).
class DuplicateCleanerWork : public QObject,
                                     public DragOneFileViewDelegate,
                                     public NewOutlineViewDelegate,
                                     public DeleteConfirmWindowDelegate,
                                     public CheckButtonCellDelegate {
    Q_OBJECT
public:
    // The pauses of the pages, in milliseconds; tests shorten them.
    struct Timing {
        int pathPoll = 100;
        int animationPoll = 20;
        int stopToStart = 1500;
        int finishToReview = 1000;
        int confirmToDelete = 500;
    };
    using SearchFactory = std::function<std::shared_ptr<DuplicateSearchSession>()>;
    // Removes one copy below the searched folder; with an identity, only while the copy is
    // still who the search saw. 0 when it is gone, else the errno value that kept it.
    using Remover = std::function<int(const platform::RemovalRoot &root, const std::string &path,
                                      const std::optional<platform::ItemIdentity> &expected)>;

    explicit DuplicateCleanerWork(QWidget *toolArea);
    ~DuplicateCleanerWork() override;

    QWidget *view() const { return view_; }
    QWidget *progressageView() const { return progressageView_; }
    QWidget *detailView() const { return detailView_; }
    void setDelegate(DuplicateCleanerWorkDelegate *delegate) { delegate_ = delegate; }

    void setTiming(const Timing &timing);
    void setSearchFactory(SearchFactory factory) { searchFactory_ = std::move(factory); }
    void setRemover(Remover remover) { remover_ = std::move(remover); }

    // --- Choosing the folder and scanning ---
    void clickScanBtn();
    void viewDragAction(const std::string &path) override;
    void updatePathString(const std::string &path);
    void searchBtnClicked();
    void getPathForSreachDuplicate();
    void getPrograss();
    void stopScanBtnClicked();
    void segmentSelect(int segment);
    void backButtonAction();

    // --- Review ---
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;
    void setAllSelectOrNoSelect();
    void changeAllSelectCheckBoxState();
    void updateCheckBox();
    void showSelectCountWithFileCount(qulonglong count, const QString &name);
    void setSelectCount();
    void listRightMouseDown(QMouseEvent *event) override;
    void outlineDidClickTableColumn(int column);

    // --- Deletion ---
    void removeBtnClicked();
    void deleteFileButtonAction() override;
    void doRemoveDuplicateAction();
    bool isCanClick() const { return isCanClick_; }

    // What the pages show, for tests and the tool controller.
    const std::string &searchPath() const { return searchPath_; }
    bool bSearchFinished() const { return bSearchFinished_; }
    bool duplicateScaned() const { return duplicateScaned_; }
    uint64_t progressFloor() const { return progressFloor_; }
    const TreeNodePtr &treeData() const { return treeData_; }
    const DuplicateTypeTrees &trees() const { return trees_; }
    const DuplicateSelection &selection() const { return selection_; }
    NewOutlineView *outline() const { return outline_; }
    DuplicateOutlineModel *model() const { return model_; }
    QLabel *titleLabel() const { return titleLabel_; }
    QLabel *nameTextStr() const { return nameTextStr_; }
    QToolButton *headerButton() const { return headerButton_; }
    TextImageButton *removeButton() const { return removeButton_; }
    TextImageButton *addFileBut() const { return addFileBut_; }
    PlainImageButton *backToHome() const { return backToHome_; }
    ProgressAnimation *animation() const { return animation_; }
    QMenu *contextMenu() const { return contextMenu_; }
    int remberWitchSelect() const { return remberWitchSelect_; }
    const QString &selectionCountPart() const { return filesPart_; }

private:
    // One ticked copy to delete and what must still hold just before it goes.
    struct CopyRemoval {
        TreeNodePtr copy;
        std::string path;
        std::optional<platform::ItemIdentity> identity;
        std::vector<std::pair<std::string, std::optional<platform::ItemIdentity>>> kept;
        bool everyCopyTicked = false;
        bool keptCopyIntact(const platform::RemovalRoot &root) const;
    };
    CopyRemoval copyRemoval(const TreeNodePtr &copy) const;

    void buildStartPage(QWidget *toolArea);
    void buildProgressPage(QWidget *toolArea);
    void buildDetailPage(QWidget *toolArea);
    void searchFinished(uint64_t generation);
    void delayBtnChangeStateTime(uint64_t generation);
    void resetOulineView();
    void showTree(int segment);
    void askToTickEveryCopy(const TreeNodePtr &copy);
    void setRemoveButtonState();
    void refreshOutlineView(const TreeNodePtr &copy);
    void deleteParentNode(const TreeNodePtr &group);
    void deleteUpView(const std::string &path);
    void deleteFinished(const RemovalFailures &failures);
    void alertCanNotRemoveSome(const RemovalFailures &failures);
    void rebuildSummary();
    qulonglong copiesInTree() const;
    QWidget *mainWindow() const;

    DuplicateCleanerWorkDelegate *delegate_ = nullptr;
    Timing timing_;
    SearchFactory searchFactory_;
    Remover remover_;

    // Start page.
    QWidget *view_ = nullptr;
    QWidget *firstView_ = nullptr;
    DragOneFileView *dragView_ = nullptr;
    TextImageButton *addFileBut_ = nullptr;
    // Progress page.
    QWidget *progressageView_ = nullptr;
    BarProgressView *progressView_ = nullptr;
    ProgressAnimation *animation_ = nullptr;
    QWidget *loadPathView_ = nullptr;
    QLabel *nameTextStr_ = nullptr;
    QLabel *imageView_ = nullptr;
    QLabel *rightImageView_ = nullptr;
    TextImageButton *stopScanBtn_ = nullptr;
    // Review page.
    QWidget *detailView_ = nullptr;
    QWidget *btnBgView_ = nullptr;
    NewOutlineView *outline_ = nullptr;
    DuplicateOutlineModel *model_ = nullptr;
    CheckButtonCell *buttonCell_ = nullptr;
    QToolButton *headerButton_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QWidget *deleteStatusView_ = nullptr;
    QLabel *deletePathLabel_ = nullptr;
    QLabel *deleteImageView_ = nullptr;
    QButtonGroup *segments_ = nullptr;
    TextImageButton *removeButton_ = nullptr;
    PlainImageButton *backToHome_ = nullptr;
    QPointer<QMenu> contextMenu_;

    // Scan.
    std::string searchPath_;
    std::optional<platform::RemovalRoot> searchRoot_; // the searched folder as the search opened it
    std::shared_ptr<DuplicateSearchSession> duplicateOpt_;
    uint64_t generation_ = 0; // a stopped or superseded scan can never act on the pages
    platform::RunSlot searches_;
    platform::Repeat newTimer_;
    bool bSearchFinished_ = true;
    bool isStopScan_ = false;
    bool duplicateScaned_ = false;
    uint64_t progressFloor_ = 0;

    // Review.
    DuplicateTypeTrees trees_;
    TreeNodePtr treeData_;
    int remberWitchSelect_ = 0;
    DuplicateSelection selection_;
    int lastColumn_ = -1;
    bool sortDescending_ = false;
    QString filesPart_; // "N files in <name>", kept apart so a comma in a name is harmless

    // Deletion.
    bool isCanClick_ = true;
    std::vector<TreeNodePtr> delNodesArr_;
    int progressNum_ = 1;
    platform::RunSlot deletions_;
};
