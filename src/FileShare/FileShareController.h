#pragma once

#include "FileShare/DragView.h"
#include "FileShare/FileObj.h"
#include "FileShare/RemoveFileAndFolder.h"
#include "FileShare/ShredProgressWindowController.h"
#include "FileShare/VolumeFormat.h"
#include "Public/CheckButtonCell.h"
#include "Public/ViewDelegate.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class CustomTableView;
class FileShareTableModel;
class QPushButton;
class TextImageButton;
class ZKImageButton;

// Tool 8, the File Shredder: files and folders are added by the open panel or dropped, listed
// with check boxes, and the checked ones overwritten and removed in a run shown by a modal
// window. Two faces: the drop page, and the list page once something is listed.
class FileShareController : public QObject,
                            public ViewDelegate,
                            public DragViewDelegate,
                            public CheckButtonCellDelegate,
                            public ShredProgressWindowControllerDelegate,
                            public RemoveFileAndFolderDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 8;

    FileShareController();
    ~FileShareController() override;

    QWidget *getView() override { return view_; }
    int getViewID() const override { return viewID; }
    // No from Shred, its confirmation included, until its window is closed.
    bool isCanClick() const override { return isCanClick_; }

    const std::vector<FileObj> &valueArr() const { return valueArr_; }
    QWidget *dragView() const { return dragView_; }
    QWidget *listView() const { return listView_; }
    DragView *dragFileView() const { return dragFileView_; }
    DragView *listDragView() const { return listDragView_; }
    CustomTableView *valueTableView() const { return valueTableView_; }
    FileShareTableModel *model() const { return model_; }
    TextImageButton *addFileBut() const { return addFileBut_; }
    ZKImageButton *addFileButton() const { return addFileButton_; }
    ZKImageButton *emptylistButton() const { return emptylistButton_; }
    ZKImageButton *backHome() const { return backHome_; }
    TextImageButton *eraserFileButton() const { return eraserFileButton_; }
    QPushButton *selectAllButton() const { return selectAllButton_; }
    QString selectAllImage() const { return selectAllImage_; }
    int aSelectAllState() const { return aSelectAllState_; }
    RemoveFileAndFolder *removeFileAndFolder() const { return removeFileAndFolder_.get(); }

    // How the type of a FUSE block volume is read; tests answer it themselves.
    void setDeviceProbe(VolumeFormat::DeviceProbe probe) { deviceProbe_ = std::move(probe); }

    // The user's actions.
    void selectFileButtonAction(QObject *sender) override;
    void viewDragAction(const std::vector<std::string> &paths) override;
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;
    void selectListButton(int row);
    void setAllSelectOrNoSelect();
    void emptyListButtonAction();
    void backHomeButtonAction();
    void erasreButtonAction();

    void doDeleteButtonClick() override;
    void cancelShred() override;

    void removeObjEnd(const std::vector<FileObj> &results) override;
    void removeProgress(float percent, const std::string &path) override;
    void haveFailEraser() override;

private:
    void awakeFromNib();
    void loadDragPage();
    void loadListPage();
    // Takes the paths in; false when nothing more should happen (an NTFS refusal, or "/").
    bool takePaths(const std::vector<std::string> &paths);
    void addFileToArr(const std::string &path, bool isDir);
    void refreshAfterAdd();
    void changeHeaderState();
    void setHeaderImage(const QString &name);
    void clearList();
    void showDragPage();
    void showListPage();

    QPointer<QWidget> view_;
    QWidget *dragView_ = nullptr;
    QWidget *listView_ = nullptr;
    DragView *dragFileView_ = nullptr;
    DragView *listDragView_ = nullptr;
    CustomTableView *valueTableView_ = nullptr;
    FileShareTableModel *model_ = nullptr;
    CheckButtonCell *checkCell_ = nullptr;
    TextImageButton *addFileBut_ = nullptr;
    ZKImageButton *addFileButton_ = nullptr;
    ZKImageButton *emptylistButton_ = nullptr;
    ZKImageButton *backHome_ = nullptr;
    TextImageButton *eraserFileButton_ = nullptr;
    QPushButton *selectAllButton_ = nullptr;
    QString selectAllImage_;

    std::vector<FileObj> valueArr_;
    int aSelectAllState_ = 0;
    std::unique_ptr<RemoveFileAndFolder> removeFileAndFolder_;
    QPointer<ShredProgressWindowController> shredProgessWC_;
    VolumeFormat::DeviceProbe deviceProbe_ = VolumeFormat::lsblk;
    bool isFailedEraser_ = false;
    bool isCancel_ = false;
    bool isCanClick_ = true;
};
