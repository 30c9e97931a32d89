#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"
#include "platform/Run.h"
#include "startup/LoginItemList.h"
#include "startup/StartupItemsDeps.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

class ListTableView;
class LoginItemRegistry;
class LoginItemsWatcher;
class QPushButton;
class StartupItemsModel;
class TextImageButton;
class PlainImageButton;

// Tool 6, Startup Items: lists the login items that start in this desktop, adds a chosen file as one (never
// hidden), and removes one with its row's button or every ticked one with Remove. The rows
// change only when a listing arrives: at start-up and after every change report, including
// those that the page's own additions and removals cause. Listings are read on the global
// queue as runs of their own and merged on the main thread, the latest one only.
class StartupItemsPage : public QObject, public ToolController, public CheckButtonCellDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 6;
    static constexpr int rowHeight = 50;

    explicit StartupItemsPage(StartupItemsDeps deps = {}, QObject *parent = nullptr);
    ~StartupItemsPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }

    const LoginItemList &items() const { return list_; }
    const platform::RunSlot &listings() const { return listings_; }
    ListTableView *listTableView() const { return listTableView_; }
    StartupItemsModel *model() const { return model_; }
    PlainImageButton *addBut() const { return addBut_; }
    TextImageButton *removeBut() const { return removeBut_; }
    QPushButton *selectAllButton() const { return selectAllButton_; }
    // The image the header box shows now.
    QString selectAllImage() const { return selectAllImage_; }

    // Starts observing the login items and reads them once.
    void getAllItmes();
    // Reads the login items and merges them into the rows when this is still the latest read.
    void updateLoginItemsList();
    void addButtonAction();
    // Adds the chosen file unless a row already has it.
    void addChosenPath(const std::string &path);
    void removeItemsAction(int row);
    void removeButtonAction();
    void setHideStar(int row);
    void setAllSelectOrNoSelect();
    void changeSelectAllButtonState();
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;

signals:
    // A listing was merged into the rows.
    void listMerged();

private:
    void loadStartupItemsViewController();
    void buildView();
    void tableViewTitleCheckBox();
    void merge(const std::vector<LoginItemList::Item> &listing);
    void addRemoveButtons();
    void setSelectAllImage(const QString &name);
    void showFailure(const QString &message, const std::vector<std::string> &paths, const platform::PathError &error);
    // Whether a change was refused because the user's autostart folder is not theirs alone.
    bool isRefusal(const platform::PathError &error) const;

    QPointer<QWidget> view_;
    ListTableView *listTableView_ = nullptr;
    StartupItemsModel *model_ = nullptr;
    PlainImageButton *addBut_ = nullptr;
    TextImageButton *removeBut_ = nullptr;
    QPushButton *selectAllButton_ = nullptr;
    QString selectAllImage_;
    LoginItemsWatcher *loginItems_ = nullptr;
    LoginItemList list_;
    std::shared_ptr<const LoginItemRegistry> registry_;
    platform::RunSlot listings_;
};
