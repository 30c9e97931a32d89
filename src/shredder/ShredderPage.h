#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"
#include "shredder/SecureEraser.h"
#include "shredder/ShredDropView.h"
#include "shredder/ShredItem.h"
#include "shredder/ShredProgressWindow.h"
#include "shredder/ShredderDeps.h"
#include "shredder/VolumeFormat.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class CustomTableView;
class ShredderTableModel;
class QPushButton;
class TextImageButton;
class PlainImageButton;

// Tool 8, the File Shredder: files and folders are added by the open panel or dropped, listed
// with check boxes, and the checked ones overwritten and removed in a run shown by a modal
// window. Two faces: the drop page, and the list page once something is listed.
class ShredderPage : public QObject,
                     public ToolController,
                     public ShredDropViewDelegate,
                     public CheckButtonCellDelegate,
                     public ShredProgressWindowDelegate,
                     public SecureEraserDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 8;

    explicit ShredderPage(ShredderDeps deps = {});
    ~ShredderPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }
    // No from Shred, its confirmation included, until its window is closed.
    bool canLeave() const override { return isCanClick_; }

    const std::vector<ShredItem> &shredItems() const { return shredItems_; }
    QWidget *dragView() const { return dragView_; }
    QWidget *listView() const { return listView_; }
    ShredDropView *dragFileView() const { return dragFileView_; }
    ShredDropView *listDragView() const { return listDragView_; }
    CustomTableView *valueTableView() const { return valueTableView_; }
    ShredderTableModel *model() const { return model_; }
    TextImageButton *addFileBut() const { return addFileBut_; }
    PlainImageButton *addFileButton() const { return addFileButton_; }
    PlainImageButton *emptylistButton() const { return emptylistButton_; }
    PlainImageButton *backHome() const { return backHome_; }
    TextImageButton *eraserFileButton() const { return eraserFileButton_; }
    QPushButton *selectAllButton() const { return selectAllButton_; }
    QString selectAllImage() const { return selectAllImage_; }
    int aSelectAllState() const { return aSelectAllState_; }
    SecureEraser *removeFileAndFolder() const { return removeFileAndFolder_.get(); }

    // How the type of a FUSE block volume is read; tests answer it themselves.

    // The user's actions.
    void selectFileButtonAction(QObject *sender) override;
    void viewDragAction(const std::vector<std::string> &paths) override;
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;
    void selectListButton(int row);
    void setAllSelectOrNoSelect();
    void emptyListButtonAction();
    void backHomeButtonAction();
    void eraseButtonAction();

    void doDeleteButtonClick() override;
    void cancelShred() override;

    void removeObjEnd(const std::vector<ShredItem> &results) override;
    void removeProgress(float percent, const std::string &path) override;
    void haveFailEraser() override;

private:
    void buildView();
    void loadDragPage();
    void loadListPage();
    // Takes the paths in; false when nothing more should happen (an NTFS refusal, or "/").
    bool takePaths(const std::vector<std::string> &paths);
    void addItem(const std::string &path, bool isDir);
    void refreshAfterAdd();
    void changeHeaderState();
    void setHeaderImage(const QString &name);
    void clearList();
    void showDragPage();
    void showListPage();

    QPointer<QWidget> view_;
    QWidget *dragView_ = nullptr;
    QWidget *listView_ = nullptr;
    ShredDropView *dragFileView_ = nullptr;
    ShredDropView *listDragView_ = nullptr;
    CustomTableView *valueTableView_ = nullptr;
    ShredderTableModel *model_ = nullptr;
    CheckButtonCell *checkCell_ = nullptr;
    TextImageButton *addFileBut_ = nullptr;
    PlainImageButton *addFileButton_ = nullptr;
    PlainImageButton *emptylistButton_ = nullptr;
    PlainImageButton *backHome_ = nullptr;
    TextImageButton *eraserFileButton_ = nullptr;
    QPushButton *selectAllButton_ = nullptr;
    QString selectAllImage_;

    std::vector<ShredItem> shredItems_;
    int aSelectAllState_ = 0;
    std::unique_ptr<SecureEraser> removeFileAndFolder_;
    std::vector<ShredItem> pendingRun_; // made at Shred, named by the confirmation
    QPointer<ShredProgressWindow> shredProgessWC_;
    ShredderDeps deps_;
    bool isFailedEraser_ = false;
    bool isCancel_ = false;
    bool isCanClick_ = true;
};
