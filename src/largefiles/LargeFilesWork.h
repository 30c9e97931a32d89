#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/DeleteConfirmWindow.h"
#include "kit/DragOneFileView.h"
#include "largefiles/DeletionProgressWindow.h"
#include "largefiles/LargeFileSelection.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

class HoverImageView;
class FileNode;
class FileTree;
class FileTreeModel;
class NewOutlineView;
class QLabel;
class QPushButton;
class BarProgressView;
class TextImageButton;
class PlainImageButton;
class PanelBackdrop;

// What the Large File Cleaner's tool controller hears from its page. The defaults do nothing.
class LargeFilesWorkDelegate {
public:
    virtual ~LargeFilesWorkDelegate() = default;
    virtual void listFileBackButtonAction() {}
    virtual void showDetailPage() {}
    virtual void pereviewFileWithFileNodePath(const std::string &) {}
};

// The Large File Cleaner's two faces and their work: the start page, where a folder is
// chosen or dropped, and the list page, where the folder's entries are shown largest first
// while the scan runs, ticked, revealed and deleted.
class LargeFilesWork : public QObject,
                       public DragOneFileViewDelegate,
                       public LargeFileSelectionDelegate,
                       public DeletionProgressWindowDelegate,
                       public DeleteConfirmWindowDelegate,
                       public CheckButtonCellDelegate {
    Q_OBJECT
public:
    // How often the list is refreshed during a scan, and the pause before a confirmed
    // deletion starts, in milliseconds.
    static constexpr int refreshMs = 2000;
    static constexpr int removeDelayMs = 500;

    // Builds both faces as children of `host` (hidden until the tool controller shows one).
    LargeFilesWork(QWidget *host, LargeFileCleanerDeps deps, QObject *parent = nullptr);
    ~LargeFilesWork() override;

    void setDelegate(LargeFilesWorkDelegate *delegate) { delegate_ = delegate; }

    QWidget *aLoadView() const { return aLoadView_; }
    QWidget *listView() const { return listView_; }
    NewOutlineView *outlineView() const { return outlineView_; }
    FileTreeModel *model() const { return model_; }
    TextImageButton *addFileBut() const { return addFileBut_; }
    TextImageButton *deleteButton() const { return deleteButton_; }
    PlainImageButton *pauseButton() const { return pauseButton_; }
    PlainImageButton *stopScanButton() const { return stopScanButton_; }
    PlainImageButton *backButton() const { return backButton_; }
    QPushButton *selectAllButton() const { return selectAllButton_; }
    QLabel *selectCountLabel() const { return selectCountLabel_; }
    QLabel *progressLabel() const { return progressLabel_; }
    QWidget *progressBgView() const;
    QWidget *selectLabelView() const;
    DeletionProgressWindow *progressWindow() const { return progress_; }
    bool isScan() const { return isScan_; }
    int selectAllButSt() const { return selectAllButSt_; }
    const std::shared_ptr<FileTree> &tree() const { return tree_; }
    LargeFileSelection &selection() const { return *selection_; }
    QString pauseImageName() const { return pauseImageName_; }

    // The start page's choices.
    void selectFileButtonAction(QObject *sender) override;
    void viewDragAction(const std::string &path) override;

    void pauseButtonAction();
    void stopScanButtonAction();
    void backButtonAction();
    void deleteFiles();
    void setAllSelectOrNoSelect();

    void reloadTreeList() override;
    void changeProgressWithPoint(int percent, const QString &path) override;
    void changeSelectAllButtonState(int state, int count) override;
    void removalFailed(const RemovalFailures &failures) override;
    void stopRemove() override;
    void removeEnd() override;
    void deleteFileButtonAction() override;
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;

private:
    void loadStartPage(QWidget *host);
    void loadListPage(QWidget *host);
    void startScan(const std::string &folder);
    void endScan();
    // Shows the scan's progress in the bar and its label; returns it.
    float showScanProgress();
    void stopTimer();
    void setPauseImage(const QString &name);
    void doRemoveAction();
    void outlineClicked(const QModelIndex &index);
    void outlineExpanded(const QModelIndex &index);
    void outlineCollapsed(const QModelIndex &index);
    void restoreExpansion();

    QWidget *aLoadView_ = nullptr;
    QWidget *listView_ = nullptr;
    DragOneFileView *dragView_ = nullptr;
    HoverImageView *dropImage_ = nullptr;
    TextImageButton *addFileBut_ = nullptr;
    NewOutlineView *outlineView_ = nullptr;
    FileTreeModel *model_ = nullptr;
    CheckButtonCell *selectButton_ = nullptr;
    PanelBackdrop *progressBgView_ = nullptr;
    BarProgressView *aProgressView_ = nullptr;
    QLabel *progressLabel_ = nullptr;
    QLabel *folderLabel_ = nullptr;
    PlainImageButton *pauseButton_ = nullptr;
    PlainImageButton *stopScanButton_ = nullptr;
    PanelBackdrop *selectLabelView_ = nullptr;
    QLabel *selectCountLabel_ = nullptr;
    TextImageButton *deleteButton_ = nullptr;
    PlainImageButton *backButton_ = nullptr;
    QPushButton *selectAllButton_ = nullptr;

    LargeFileCleanerDeps deps_;
    std::shared_ptr<LargeFileSelection> selection_;
    std::shared_ptr<FileTree> tree_;
    int selectAllButSt_ = 0;
    int64_t selectedRow_ = -1;
    platform::Repeat sortTimer_;
    bool isScan_ = false;
    // From the start of a scan until it reaches 100 or is stopped.
    bool isUnfinished_ = false;
    bool restoring_ = false;
    bool expanding_ = false;
    QString pauseImageName_;
    QPointer<DeletionProgressWindow> progress_;
    LargeFilesWorkDelegate *delegate_ = nullptr;
};
