#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"
#include "quitapps/QuitAppsDeps.h"
#include "quitapps/QuitAppsPageModel.h"

#include <QObject>
#include <QPointer>

class ListTableView;
class QLabel;
class TaskManagerListModel;
class TextImageButton;
class PlainImageButton;

// Quit APPs (tool 5): the running applications, every one ticked at first, beside the
// machine's CPU load and memory use (every 3 seconds) and the first disk's temperature
// (every 60 seconds); "Close" force-quits the ticked ones. What it decides is its model's;
// the page shows it and passes the user's actions on.
class QuitAppsPage : public QObject, public ToolController, public CheckButtonCellDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 5;

    explicit QuitAppsPage(QuitAppsDeps deps = {});
    ~QuitAppsPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }

    QuitAppsPageModel &model() { return model_; }

private:
    // CheckButtonCellDelegate: a row's box.
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;

    void loadTaskManagerViewController();
    void buildView();
    void headerView();
    void showRows();
    void showFigures();

    QuitAppsPageModel model_;
    QPointer<QWidget> view_;
    ListTableView *listTableView_ = nullptr;
    TaskManagerListModel *tableModel_ = nullptr;
    TextImageButton *closeBut_ = nullptr;
    PlainImageButton *refButton_ = nullptr;
    PlainImageButton *selectAllButton_ = nullptr;
    QLabel *cpuLabel_ = nullptr;
    QLabel *memoryLabel_ = nullptr;
    QLabel *temperatureLabel_ = nullptr;
};
