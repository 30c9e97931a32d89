#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"
#include "startup/StartupItemsDeps.h"
#include "startup/StartupItemsPageModel.h"

#include <QObject>
#include <QPointer>

class ListTableView;
class QPushButton;
class StartupItemsTableModel;
class TextImageButton;
class PlainImageButton;

// Tool 6, Startup Items: shows its page model (the login items that start in this desktop,
// ticked for removal) and passes the user's clicks on: Add chooses a file to add (never
// hidden), a row's button removes its item, Remove every ticked one.
class StartupItemsPage : public QObject, public ToolController, public CheckButtonCellDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 6;
    static constexpr int rowHeight = 50;

    explicit StartupItemsPage(StartupItemsDeps deps = {}, QObject *parent = nullptr);
    ~StartupItemsPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }
    StartupItemsPageModel &model() { return *model_; }

    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;

private:
    void loadStartupItemsViewController();
    void buildView();
    void tableViewTitleCheckBox();
    void showRows();
    void showTicks();
    void addRemoveButtons();
    void addButtonAction();
    void showFailure(const QString &message, const QString &detail);

    QPointer<QWidget> view_;
    StartupItemsPageModel *model_ = nullptr;
    ListTableView *listTableView_ = nullptr;
    StartupItemsTableModel *table_ = nullptr;
    PlainImageButton *addBut_ = nullptr;
    TextImageButton *removeBut_ = nullptr;
    QPushButton *selectAllButton_ = nullptr;
};
