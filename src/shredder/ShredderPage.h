#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"
#include "shredder/ShredDropView.h"
#include "shredder/ShredProgressWindow.h"
#include "shredder/ShredderDeps.h"
#include "shredder/ShredderPageModel.h"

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
// window. Two faces: the drop page, and the list page once something is listed. What it
// decides is its model's; the page shows it and passes the user's actions on.
class ShredderPage : public QObject,
                     public ToolController,
                     public ShredDropViewDelegate,
                     public CheckButtonCellDelegate,
                     public ShredProgressWindowDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 8;

    explicit ShredderPage(ShredderDeps deps = {});
    ~ShredderPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }
    bool canLeave() const override { return model_.canLeave(); }

    ShredderPageModel &model() { return model_; }

private:
    void selectFileButtonAction(QObject *sender) override;
    void viewDragAction(const std::vector<std::string> &paths) override;
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;
    void doDeleteButtonClick() override;
    void cancelShred() override;

    void loadDragPage();
    void loadListPage();
    void buildView();
    void take(const std::vector<std::string> &paths);
    void eraseButtonAction();
    void showModel();
    void showProgress();
    void showEnd();

    ShredderPageModel model_;
    QPointer<QWidget> view_;
    QWidget *dragView_ = nullptr;
    QWidget *listView_ = nullptr;
    ShredDropView *dragFileView_ = nullptr;
    ShredDropView *listDragView_ = nullptr;
    CustomTableView *valueTableView_ = nullptr;
    ShredderTableModel *tableModel_ = nullptr;
    CheckButtonCell *checkCell_ = nullptr;
    TextImageButton *addFileBut_ = nullptr;
    PlainImageButton *addFileButton_ = nullptr;
    PlainImageButton *emptylistButton_ = nullptr;
    PlainImageButton *backHome_ = nullptr;
    TextImageButton *shredButton_ = nullptr;
    QPushButton *selectAllButton_ = nullptr;
    QPointer<ShredProgressWindow> progressWindow_;
};
