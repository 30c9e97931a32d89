#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"
#include "platform/Clock.h"
#include "platform/Run.h"
#include "quitapps/QuitAppsDeps.h"
#include "quitapps/TaskManagerInfo.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class ListTableView;
class SmartAttribute;
class QLabel;
class CpuMonitor;
class MemoryMonitor;
class TaskManagerListModel;
class TextImageButton;
class PlainImageButton;

// Quit APPs (tool 5): the running applications, every one ticked at first, beside the
// machine's CPU load and memory use (every 3 seconds) and the first disk's temperature
// (every 60 seconds); "Close" force-quits the ticked ones. Its timers run for the whole run.
class QuitAppsPage : public QObject, public ToolController, public CheckButtonCellDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 5;
    // How often the list and the figures are refreshed, and the disk's temperature read.
    static constexpr int figuresIntervalMs = 3000;
    static constexpr int temperatureIntervalMs = 60000;

    explicit QuitAppsPage(QuitAppsDeps deps = {});
    ~QuitAppsPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }

    // CheckButtonCellDelegate: a row's box.
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;

    const std::vector<TaskManagerInfo> &allApplications() const { return allApplications_; }
    ListTableView *listTableView() const { return listTableView_; }
    TextImageButton *closeBut() const { return closeBut_; }
    PlainImageButton *refButton() const { return refButton_; }
    PlainImageButton *selectAllButton() const { return selectAllButton_; }
    int32_t selectAllButSt() const { return selectAllButSt_; }
    QLabel *cpuLabel() const { return cpuLabel_; }
    QLabel *memoryLabel() const { return memoryLabel_; }
    QLabel *temperatureLabel() const { return TemperatureLabel_; }
    // Whether a listing, a sample or a disk reading is under way.
    bool isBusy() const { return listing_ || sampling_ || readingTemperature_; }

    // The colour of a figure: red above 50 percent, green up to it.
    static QColor figureColor(float percent);

public slots:
    void closeButtonAction();
    void refButtonAction();
    void setAllSelectOrNoSelect();
    // Ticks or unticks the row that was clicked.
    void changeCloseButtonState(int row);
    // The 3-second tick: figures, then new applications.
    void changeCpuAndMemory();
    // The 60-second tick: the disk's temperature.
    void setiTemperature();

private:
    void loadTaskManagerViewController();
    void buildView();
    void headerView();
    void getAllProcess();
    void addApplications(const std::vector<TaskManagerInfo> &found);
    void updateSysStat();
    void changeSelectAllButton();
    void setSelectAllImage(const QString &image);
    void reloadTable();

    QuitAppsDeps deps_;
    QPointer<QWidget> view_;
    ListTableView *listTableView_ = nullptr;
    TaskManagerListModel *model_ = nullptr;
    TextImageButton *closeBut_ = nullptr;
    PlainImageButton *refButton_ = nullptr;
    PlainImageButton *selectAllButton_ = nullptr;
    QLabel *cpuLabel_ = nullptr;
    QLabel *memoryLabel_ = nullptr;
    QLabel *TemperatureLabel_ = nullptr;
    platform::Repeat figuresTimer_;
    platform::Repeat temperatureTimer_;

    std::vector<TaskManagerInfo> allApplications_;
    int32_t selectAllButSt_ = 0;
    bool listing_ = false;
    bool listAgain_ = false;
    bool sampling_ = false;
    bool readingTemperature_ = false;
    bool smartOpened_ = false;
    // Each kind of reading runs on a worker, one at a time; a quit stops them.
    platform::RunSlot listings_;
    platform::RunSlot samples_;
    platform::RunSlot temperatures_;
};
