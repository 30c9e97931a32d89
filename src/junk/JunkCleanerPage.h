#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/ToolPage.h"
#include "junk/JunkCategoryRowDelegate.h"
#include "junk/JunkNode.h"
#include "platform/Run.h"
#include "shared/RemovalFailures.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

class CustomTableView;
class JunkFileListModel;
class JunkScanner;
class JunkCategoryRow;
class QLabel;
class ProgressCreep;
class BarProgressView;
class TextImageButton;
class PlainImageButton;
class PanelBackdrop;

// The Junk Cleaner (tool 0): scans the six junk categories, shows them for review with a file
// list per category, and removes the ticked items, holding navigation while it does.
class JunkCleanerPage : public QObject,
                                public ToolPage,
                                public JunkCategoryRowDelegate,
                                public CheckButtonCellDelegate {
    Q_OBJECT
public:
    // Removes one item below the folder the scan found it in while it is still who the scan
    // saw: 0 when it is gone, else the errno value that kept it. Called on a worker, one
    // item at a time.
    using Remover = std::function<int(const platform::RemovalRoot &root, const std::string &path,
                                      const platform::ItemIdentity &seen)>;

    explicit JunkCleanerPage(QObject *parent = nullptr);
    ~JunkCleanerPage() override;

    QWidget *getView() override { return view_; }
    int getViewID() const override { return 0; }
    bool isCanClick() const override { return isCanClick_; }

    // Tests give the page a scanner and a remover of their own.
    void setScanner(const JunkScanner *scanner) { scanner_ = scanner; }
    void setRemover(Remover remover) { remover_ = std::move(remover); }

    // JunkCategoryRowDelegate
    void checkBoxButtonAction(int index) override;
    void detailButtonAction(int index) override;
    // CheckButtonCellDelegate
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;

    // Scanner callbacks, on the main thread.
    void getProgress(int index);
    void getPath(const std::string &path);

    // What the page shows, for its owner and tests.
    QWidget *mainView() const { return mainView_; }
    PanelBackdrop *scanView() const { return scanView_; }
    QWidget *detailView() const { return detailView_; }
    QWidget *subDetailView() const { return subDetailView_; }
    QLabel *pathLabel() const { return pathLabel_; }
    QLabel *totalSizeLabel() const { return totalSizeLabel_; }
    QLabel *completedLabel() const { return completedLabel_; }
    QLabel *selectFileLabel() const { return selectFileLabel_; }
    QLabel *subDetailTitleLabel() const { return subDetailTitleLabel_; }
    CustomTableView *subDetailTableView() const { return subDetailTableView_; }
    TextImageButton *scanBut() const { return scanBut_; }
    TextImageButton *cleanBut() const { return cleanBut_; }
    TextImageButton *stopBut() const { return stopBut_; }
    PlainImageButton *backHomeButton() const { return backHomeButton_; }
    PlainImageButton *backToDetailButton() const { return backToDetailButton_; }
    PlainImageButton *selectAllButton() const { return selectAllButton_; }
    BarProgressView *progressView() const { return progressView_; }
    const JunkNodes &allTypeArr() const { return allTypeArr_; }
    const std::vector<JunkCategoryRow *> &allListViewArr() const { return allListViewArr_; }
    int64_t totalSize() const { return totalSize_; }
    int64_t cleanTotalSize() const { return cleanTotalSize_; }
    int32_t aSelectAllState() const { return aSelectAllState_; }
    const platform::RunSlot &scans() const { return scans_; }

public slots:
    void beginScanFile();
    void stopButtonAction();
    void backHomeButtonAction();
    void beginCleanFile();
    void backToDetailButtonAction();
    void setAllSelectOrNoSelect();

private:
    struct Removal;
    class ScanListener;

    void loadFastCleanViewController();
    void awakeFromNib();
    void tableViewTitleCheckBox();

    void addDetailView();
    void reloadRows();
    void changeCleanButtonEnabled();
    void changeSelectLabel();
    void setAllSelectBut();
    void setTotalSizeLabel();
    void cleanEnd(const std::vector<std::shared_ptr<JunkNode>> &removed, int64_t bytes);
    void alertNotRemoved(const RemovalFailures &failures);
    void showCleanTotalSize();
    void selectTableRow(const QModelIndex &index);

    QPointer<QWidget> view_;
    QWidget *mainView_ = nullptr;
    PanelBackdrop *scanView_ = nullptr;
    QLabel *pathLabel_ = nullptr;
    QWidget *detailView_ = nullptr;
    QLabel *totalSizeLabel_ = nullptr;
    QLabel *completedLabel_ = nullptr;
    PlainImageButton *backHomeButton_ = nullptr;
    QWidget *subDetailView_ = nullptr;
    PlainImageButton *backToDetailButton_ = nullptr;
    QLabel *subDetailTitleLabel_ = nullptr;
    QLabel *selectFileLabel_ = nullptr;
    CustomTableView *subDetailTableView_ = nullptr;
    JunkFileListModel *fileListModel_ = nullptr;
    QLabel *normalLable_ = nullptr;
    TextImageButton *scanBut_ = nullptr;
    TextImageButton *cleanBut_ = nullptr;
    TextImageButton *stopBut_ = nullptr;
    BarProgressView *progressView_ = nullptr;
    ProgressCreep *scanCreep_ = nullptr;
    PlainImageButton *selectAllButton_ = nullptr;

    JunkNodes allTypeArr_;
    std::vector<JunkCategoryRow *> allListViewArr_;
    int64_t totalSize_ = 0;
    int64_t cleanTotalSize_ = 0;
    bool isCanClick_ = true;
    std::shared_ptr<JunkNode> selectTreeNode_;
    int32_t aSelectAllState_ = 0;

    const JunkScanner *scanner_;
    Remover remover_;
    // Results of a superseded scan are dropped.
    platform::RunSlot scans_;
    platform::RunSlot cleans_;
};
