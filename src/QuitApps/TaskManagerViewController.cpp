/*
 * Page of the quit-applications tool. It holds a table of running applications with tick boxes,
 * figure cards for CPU load, memory use and disk temperature, and Refresh and Close buttons. All
 * data comes through Sources, a set of callables and monitors that real() binds to the platform,
 * so the page can also be built over other sources. Listing, sampling and temperature reading each
 * run on a worker and post their results to the main thread. A busy flag per job and a QPointer
 * there make late results from a destroyed page be dropped. allApplications_ is the one row store,
 * and each change to it is followed by reloadTable and changeSelectAllButton.
 */
#include "QuitApps/TaskManagerViewController.h"

#include "Public/BgTableView.h"
#include "Public/CommUti.h"
#include "Public/PlainLabel.h"
#include "Public/TextImageButton.h"
#include "Public/ToolPanel.h"
#include "Public/ZKImageButton.h"
#include "QuitApps/CSMARTAttribute.h"
#include "QuitApps/QuitAppTextFieldCell.h"
#include "QuitApps/SSCpuMonitor.h"
#include "QuitApps/SSMemoryMonitor.h"
#include "QuitApps/TaskManagerListModel.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <QHeaderView>
#include <QLabel>

#include <algorithm>
#include <set>

namespace {

constexpr int pageWidth = kToolPageWidth;

// One figure of the machine: icon, caption and value on a pale card.
QLabel *figureCard(QWidget *parent, int x, const QString &image, const QString &caption, const QString &initial)
{
    auto *card = new QWidget(parent);
    card->setGeometry(x, 88, 200, 72);
    card->setObjectName("figureCard");
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet("#figureCard { background: #F6F8FA; border: 1px solid #E6EAEF; border-radius: 8px; }");
    auto *icon = new QLabel(card);
    icon->setGeometry(16, 20, 32, 32);
    icon->setPixmap(platform::Bundle::image(image, QSize(32, 32)));
    PlainLabel::make(card, QRect(62, 14, 130, 18), 12, getColor(153, 153, 153, 1), Qt::AlignLeft | Qt::AlignVCenter,
                     caption);
    QLabel *value = PlainLabel::make(card, QRect(62, 32, 130, 28), 22, getColor(78, 187, 71, 1),
                                     Qt::AlignLeft | Qt::AlignVCenter, initial);
    QFont font = value->font();
    font.setWeight(QFont::DemiBold);
    value->setFont(font);
    // Only the value label is returned, since it is the one later updated; the caption stays
    // fixed.
    return value;
}

// Example: 42.0 shows '42.0%' in green, and 63.4 shows '63.4%' in red, with the colour chosen by
// figureColor.
void setFigure(QLabel *label, float percent)
{
    label->setText(QString::asprintf("%.1f%%", double(percent)));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, TaskManagerViewController::figureColor(percent));
    label->setPalette(palette);
}

} // namespace

TaskManagerViewController::Sources TaskManagerViewController::Sources::real()
{
    Sources sources;
    // One RunningApplications object backs all three callables, so copies of Sources share it.
    auto running = std::make_shared<platform::RunningApplications>(platform::RunningApplications::defaultRoots());
    sources.applications = [running] { return running->list(); };
    sources.residentBytes = [running](int pid) { return running->residentBytes(pid); };
    sources.forceQuit = [running](const TaskManagerInfo &row) {
        return running->forceQuit({row.pID, row.startTime, row.name, row.icon, {}});
    };
    sources.cpuMonitor = std::make_shared<SSCpuMonitor>();
    sources.memoryMonitor = std::make_shared<SSMemoryMonitor>();
    sources.smartAttribute = std::make_shared<CSMARTAttribute>();
    return sources;
}

TaskManagerViewController::TaskManagerViewController() : TaskManagerViewController(Sources::real()) {}

// Widgets are built first because awakeFromNib wires the model, delegates, buttons and timers onto
// them.
TaskManagerViewController::TaskManagerViewController(Sources sources) : sources_(std::move(sources))
{
    loadTaskManagerViewController();
    awakeFromNib();
}

TaskManagerViewController::~TaskManagerViewController()
{
    // The page is deleted here only while it has no parent; once placed in a parent widget, that
    // parent deletes it.
    if (view_ && !view_->parent())
        delete view_;
}

QColor TaskManagerViewController::figureColor(float percent)
{
    // Strictly above 50% is red, so 50.0 is still green.
    return percent > 50.0f ? getColor(208, 2, 27, 1) : getColor(78, 187, 71, 1);
}

void TaskManagerViewController::loadTaskManagerViewController()
{
    view_ = ToolPanel::make(nullptr);
    view_->resize(pageWidth, kToolPageHeight);
    PlainLabel::make(view_, QRect(48, 22, 400, 30), 22, getColor(51, 51, 51, 1), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Quit APPs"));
    PlainLabel::make(view_, QRect(48, 54, 600, 20), 13, getColor(153, 153, 153, 1), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Close the applications you do not need and free up memory."));

    cpuLabel_ = figureCard(view_, 48, "ic_cpu", tr("CPU"), "--");
    memoryLabel_ = figureCard(view_, 270, "ic_memory", tr("Memory"), "--");
    TemperatureLabel_ = figureCard(view_, 492, "ic_temperature", tr("Disk temperature"), "--°");

    listTableView_ = new BgTableView(view_);
    listTableView_->setGeometry(48, 180, 644, 340);
    refButton_ = new ZKImageButton(view_);
    refButton_->move(48, 538);
    refButton_->setToolTip(tr("Refresh"));
    closeBut_ = new TextImageButton(view_);
    closeBut_->setGeometry(310, 536, 120, 32);
}

void TaskManagerViewController::awakeFromNib()
{
    // The model is built over allApplications_, and every change to those rows is followed by
    // reloadTable.
    model_ = new TaskManagerListModel(allApplications_, this);
    listTableView_->setModel(model_);
    auto *checkCell = new CheckButtonCell(listTableView_);
    checkCell->setDelegate(this);
    listTableView_->setItemDelegateForColumn(TaskManagerListModel::CheckBox, checkCell);
    listTableView_->setItemDelegateForColumn(TaskManagerListModel::Name, new QuitAppTextFieldCell(listTableView_));
    listTableView_->verticalHeader()->setDefaultSectionSize(40);
    listTableView_->setColumnWidth(TaskManagerListModel::CheckBox, 60);
    listTableView_->setColumnWidth(TaskManagerListModel::Name, 444);
    listTableView_->horizontalHeader()->setStretchLastSection(true);
    // Pressing any cell makes its row the highlighted one.
    connect(listTableView_, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &index) { listTableView_->setRowNum(index.row()); });
    headerView();

    if (sources_.cpuMonitor)
        sources_.cpuMonitor->getNumCPUs();

    closeBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                          "new_btn_scan_disable");
    closeBut_->setTextWithName(tr("Close"));
    // Close stays disabled until at least one row is ticked.
    closeBut_->setButtonEnabled(false);
    connect(closeBut_, &QAbstractButton::clicked, this, &TaskManagerViewController::closeButtonAction);

    refButton_->setImageFromFileNormalName("btn_refresh", "btn_refresh_press", "btn_refresh_hover",
                                           "btn_refresh_disable");
    connect(refButton_, &QAbstractButton::clicked, this, &TaskManagerViewController::refButtonAction);

    // One listing and one sample run right away, so the page is filled before the first timer
    // tick.
    getAllProcess();
    updateSysStat();

    platform::Clock &clock = *platform::services().clock;
    // The figures timer also lists applications again, so new applications appear without Refresh.
    figuresTimer_ = clock.every(figuresIntervalMs, this, [this] { changeCpuAndMemory(); });
    temperatureTimer_ = clock.every(temperatureIntervalMs, this, [this] { setiTemperature(); });
}

void TaskManagerViewController::headerView()
{
    QHeaderView *header = listTableView_->horizontalHeader();
    selectAllButton_ = new ZKImageButton(header);
    setSelectAllImage("checkbox-unsel");
    // The select-all box sits over the header of the tick-box column, which is 60 wide.
    selectAllButton_->setGeometry(24, 5, 16, 16);
    connect(selectAllButton_, &QAbstractButton::clicked, this, &TaskManagerViewController::setAllSelectOrNoSelect);
}

void TaskManagerViewController::setSelectAllImage(const QString &image)
{
    selectAllButton_->setImageFromFileNormalName(image, image, image, image);
}

void TaskManagerViewController::reloadTable()
{
    model_->reload();
}

// Lists the running applications on a worker and appends those not listed yet. Rows are
// never dropped here: a quit application stays until Close or the refresh button.
void TaskManagerViewController::getAllProcess()
{
    // Without a lister nothing is listed and listing_ is never set.
    if (!sources_.applications)
        return;
    // While a listing is running, requests only set listAgain_, so however many arrive, at most
    // one more listing follows it.
    if (listing_) {
        listAgain_ = true;
        return;
    }
    listing_ = true;
    // The pids already shown go to the worker, so it skips them and reads memory only for new
    // processes.
    std::set<int32_t> listed;
    for (const TaskManagerInfo &row : allApplications_)
        listed.insert(row.pID);
    QPointer<TaskManagerViewController> page(this);
    // Sources is copied into the worker, so the worker never reads the page's members.
    platform::Dispatch::global([page, sources = sources_, listed = std::move(listed)] {
        std::vector<TaskManagerInfo> found;
        for (const platform::RunningApplication &app : sources.applications()) {
            if (listed.count(app.pid))
                continue;
            TaskManagerInfo row;
            row.icon = app.icon;
            row.name = app.name;
            row.pID = app.pid;
            row.startTime = app.startTime;
            // Resident memory is read once, when the row is made, and is not refreshed later.
            row.memSize = sources.residentBytes ? float(sources.residentBytes(app.pid)) : 0;
            found.push_back(std::move(row));
        }
        platform::Dispatch::mainAsync([page, found = std::move(found)] {
            // The page may have been destroyed while the worker ran; the result is then dropped.
            if (!page)
                return;
            // listing_ is cleared before the follow-up call, or that call would only set
            // listAgain_ again.
            page->listing_ = false;
            page->addApplications(found);
            if (page->listAgain_) {
                page->listAgain_ = false;
                page->getAllProcess();
            }
        });
    });
}

void TaskManagerViewController::addApplications(const std::vector<TaskManagerInfo> &found)
{
    bool added = false;
    for (const TaskManagerInfo &candidate : found) {
        // Rows may have changed while the worker ran, so each pid is checked again against the
        // current rows.
        const bool known = std::any_of(allApplications_.begin(), allApplications_.end(),
                                       [&](const TaskManagerInfo &row) { return row.pID == candidate.pID; });
        // One application, matched by its exact name, is never listed.
        if (known || candidate.name == QLatin1String("Pumicor"))
            continue;
        allApplications_.push_back(candidate);
        added = true;
    }
    // With no new rows, the table and the select-all box are left untouched.
    if (!added)
        return;
    reloadTable();
    changeSelectAllButton();
}

void TaskManagerViewController::changeCpuAndMemory()
{
    updateSysStat();
    // The lister compares the running set with the rows, so only new pids make new rows.
    getAllProcess();
}

void TaskManagerViewController::updateSysStat()
{
    // Skipped while a sample is in flight, so a slow monitor never piles up workers.
    if (sampling_ || (!sources_.cpuMonitor && !sources_.memoryMonitor))
        return;
    sampling_ = true;
    QPointer<TaskManagerViewController> page(this);
    // The monitors are captured as shared pointers, so they stay alive for a worker that outlives
    // the page.
    platform::Dispatch::global([page, cpu = sources_.cpuMonitor, memory = sources_.memoryMonitor] {
        std::optional<float> load;
        if (cpu)
            if (const auto loads = cpu->monitorCPU())
                load = SSCpuMonitor::machineLoad(*loads) * 100.0f;
        std::optional<float> used;
        if (memory)
            used = memory->usagePercent().usedPercent();
        platform::Dispatch::mainAsync([page, load, used] {
            if (!page)
                return;
            page->sampling_ = false;
            // A figure with no reading keeps its previous text, which is '--' until the first
            // reading.
            if (load)
                setFigure(page->cpuLabel_, *load);
            if (used)
                setFigure(page->memoryLabel_, *used);
        });
    });
}

void TaskManagerViewController::setiTemperature()
{
    if (readingTemperature_ || !sources_.smartAttribute)
        return;
    readingTemperature_ = true;
    // The first reading calls GetSmartAttribute for the disk, and later readings call
    // GetThreaholds instead; both are followed by GetTemperature.
    const bool first = !smartOpened_;
    smartOpened_ = true;
    QPointer<TaskManagerViewController> page(this);
    platform::Dispatch::global([page, reader = sources_.smartAttribute, first] {
        if (first)
            reader->GetSmartAttribute("disk0");
        else
            reader->GetThreaholds();
        const int32_t degrees = reader->GetTemperature();
        platform::Dispatch::mainAsync([page, degrees] {
            if (!page)
                return;
            page->readingTemperature_ = false;
            platform::log(QStringLiteral("---------%1°").arg(degrees));
            // The value is shown as whole degrees followed by the degree sign.
            page->TemperatureLabel_->setText(QStringLiteral("%1°").arg(degrees));
        });
    });
}

void TaskManagerViewController::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    changeCloseButtonState(index.row());
}

void TaskManagerViewController::changeCloseButtonState(int row)
{
    // Rows out of range, such as -1 from an invalid index, are ignored.
    if (row < 0 || row >= int(allApplications_.size()))
        return;
    listTableView_->setRowNum(row);
    // Each click flips the row's tick.
    allApplications_[size_t(row)].bIsSelected = !allApplications_[size_t(row)].bIsSelected;
    reloadTable();
    changeSelectAllButton();
}

void TaskManagerViewController::changeSelectAllButton()
{
    const auto ticked = std::count_if(allApplications_.begin(), allApplications_.end(),
                                      [](const TaskManagerInfo &row) { return row.bIsSelected; });
    // selectAllButSt_ is 0 when no row is ticked, 1 when all are and 2 when only some are.
    // Example: 2 ticked rows out of 5 give state 2 and the half-checked image, and Close is
    // enabled.
    if (ticked == 0) {
        selectAllButSt_ = 0;
        setSelectAllImage("checkbox-unsel");
        closeBut_->setButtonEnabled(false);
        return;
    }
    closeBut_->setButtonEnabled(true);
    const bool all = size_t(ticked) == allApplications_.size();
    selectAllButSt_ = all ? 1 : 2;
    setSelectAllImage(all ? "checkbox-checked" : "checkbox-halfchecked");
}

void TaskManagerViewController::setAllSelectOrNoSelect()
{
    // From state 1 a click clears every row; from state 0 or 2 it ticks every row.
    const bool tick = selectAllButSt_ != 1;
    selectAllButSt_ = tick ? 1 : 0;
    setSelectAllImage(tick ? "checkbox-checked" : "checkbox-unsel");
    for (TaskManagerInfo &row : allApplications_)
        row.bIsSelected = tick;
    closeBut_->setButtonEnabled(tick);
    reloadTable();
}

void TaskManagerViewController::closeButtonAction()
{
    closeBut_->setButtonEnabled(false);
    // Rows are rebuilt into kept: unticked rows always stay, and ticked rows stay only when the
    // quit was refused.
    std::vector<TaskManagerInfo> kept;
    for (const TaskManagerInfo &row : allApplications_) {
        if (!row.bIsSelected) {
            kept.push_back(row);
            continue;
        }
        // A process that ended or whose pid now names another one is gone from the list; one
        // that refused the signal still runs, so its row stays.
        const auto result = sources_.forceQuit ? sources_.forceQuit(row) : platform::RunningApplications::Quit::Refused;
        if (result == platform::RunningApplications::Quit::Refused) {
            platform::log(QStringLiteral("Cannot quit %1 (%2)").arg(row.name).arg(row.pID));
            kept.push_back(row);
        }
    }
    allApplications_ = std::move(kept);
    reloadTable();
    changeSelectAllButton();
}

void TaskManagerViewController::refButtonAction()
{
    // Clearing first makes the next listing treat every running application as new, and drops rows
    // of applications that have already quit.
    allApplications_.clear();
    reloadTable();
    changeSelectAllButton();
    getAllProcess();
}
