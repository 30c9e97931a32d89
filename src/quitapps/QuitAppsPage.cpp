#include "quitapps/QuitAppsPage.h"

#include "kit/ImageAndTextCell.h"
#include "kit/ListTableView.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "quitapps/CpuMonitor.h"
#include "quitapps/MemoryMonitor.h"
#include "quitapps/SmartAttribute.h"
#include "quitapps/TaskManagerListModel.h"
#include "shared/LabelStyle.h"

#include <QHeaderView>
#include <QLabel>

#include <algorithm>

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
    return value;
}

void setFigure(QLabel *label, float percent)
{
    label->setText(QString::asprintf("%.1f%%", double(percent)));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QuitAppsPage::figureColor(percent));
    label->setPalette(palette);
}

} // namespace

QuitAppsPage::QuitAppsPage(QuitAppsDeps deps) : deps_(std::move(deps))
{
    loadTaskManagerViewController();
    buildView();
}

QuitAppsPage::~QuitAppsPage()
{
    if (view_ && !view_->parent())
        delete view_;
}

QColor QuitAppsPage::figureColor(float percent)
{
    return percent > 50.0f ? getColor(208, 2, 27, 1) : getColor(78, 187, 71, 1);
}

void QuitAppsPage::loadTaskManagerViewController()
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

    listTableView_ = new ListTableView(view_);
    listTableView_->setGeometry(48, 180, 644, 340);
    refButton_ = new PlainImageButton(view_);
    refButton_->move(48, 538);
    refButton_->setToolTip(tr("Refresh"));
    closeBut_ = new TextImageButton(view_);
    closeBut_->setGeometry(310, 536, 120, 32);
}

void QuitAppsPage::buildView()
{
    model_ = new TaskManagerListModel(allApplications_, this);
    listTableView_->setModel(model_);
    auto *checkCell = new CheckButtonCell(deps_.clock, listTableView_);
    checkCell->setDelegate(this);
    listTableView_->setItemDelegateForColumn(TaskManagerListModel::CheckBox, checkCell);
    listTableView_->setItemDelegateForColumn(
        TaskManagerListModel::Name,
        new ImageAndTextCell({.iconSize = {22, 22}, .iconOffset = {8, 0}, .stripWidth = 25, .textInset = 12},
                             listTableView_));
    listTableView_->verticalHeader()->setDefaultSectionSize(40);
    listTableView_->setColumnWidth(TaskManagerListModel::CheckBox, 60);
    listTableView_->setColumnWidth(TaskManagerListModel::Name, 444);
    listTableView_->horizontalHeader()->setStretchLastSection(true);
    connect(listTableView_, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &index) { listTableView_->setRowNum(index.row()); });
    headerView();

    if (deps_.cpuMonitor)
        deps_.cpuMonitor->getNumCPUs();

    closeBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                          "new_btn_scan_disable");
    closeBut_->setTextWithName(tr("Close"));
    closeBut_->setButtonEnabled(false);
    connect(closeBut_, &QAbstractButton::clicked, this, &QuitAppsPage::closeButtonAction);

    refButton_->setImageFromFileNormalName("btn_refresh", "btn_refresh_press", "btn_refresh_hover",
                                           "btn_refresh_disable");
    connect(refButton_, &QAbstractButton::clicked, this, &QuitAppsPage::refButtonAction);

    getAllProcess();
    updateSysStat();

    platform::Clock &clock = *deps_.clock;
    figuresTimer_ = clock.every(figuresIntervalMs, this, [this] { changeCpuAndMemory(); });
    temperatureTimer_ = clock.every(temperatureIntervalMs, this, [this] { setiTemperature(); });
}

void QuitAppsPage::headerView()
{
    QHeaderView *header = listTableView_->horizontalHeader();
    selectAllButton_ = new PlainImageButton(header);
    setSelectAllImage("checkbox-unsel");
    selectAllButton_->setGeometry(24, 5, 16, 16);
    connect(selectAllButton_, &QAbstractButton::clicked, this, &QuitAppsPage::setAllSelectOrNoSelect);
}

void QuitAppsPage::setSelectAllImage(const QString &image)
{
    selectAllButton_->setImageFromFileNormalName(image, image, image, image);
}

void QuitAppsPage::reloadTable()
{
    model_->reload();
}

// Lists the running applications on a worker and appends those not listed yet; a listed
// one takes the processes it has now, so that Close reaches an instance started since.
// Rows are never dropped here: a quit application stays until Close or the refresh button.
void QuitAppsPage::getAllProcess()
{
    if (!deps_.applications)
        return;
    if (listing_) {
        listAgain_ = true;
        return;
    }
    listing_ = true;
    QPointer<QuitAppsPage> page(this);
    platform::Run::global(listings_.start(), [page, slot = &listings_, deps = deps_](platform::Run &run) {
        std::vector<TaskManagerInfo> found;
        for (const platform::RunningApplication &app : deps.applications()) {
            TaskManagerInfo row;
            row.icon = app.icon;
            row.name = app.name;
            row.pID = app.pid;
            row.startTime = app.startTime;
            row.desktopFile = app.desktopFile;
            row.processes =
                app.processes.empty() ? std::vector<platform::ProcessId>{{app.pid, app.startTime}} : app.processes;
            uint64_t bytes = 0;
            if (deps.residentBytes)
                for (const platform::ProcessId &process : row.processes)
                    bytes += deps.residentBytes(process.pid);
            row.memSize = float(bytes);
            found.push_back(std::move(row));
        }
        slot->deliver(run, page, [page, found = std::move(found)] {
            page->listing_ = false;
            page->addApplications(found);
            if (page->listAgain_) {
                page->listAgain_ = false;
                page->getAllProcess();
            }
        });
    });
}

void QuitAppsPage::addApplications(const std::vector<TaskManagerInfo> &found)
{
    bool added = false;
    for (const TaskManagerInfo &candidate : found) {
        const auto known = std::find_if(allApplications_.begin(), allApplications_.end(),
                                        [&](const TaskManagerInfo &row) { return row.isSameApplication(candidate); });
        if (known != allApplications_.end()) {
            known->processes = candidate.processes;
            known->memSize = candidate.memSize;
            continue;
        }
        if (candidate.name == QLatin1String("Pumicor"))
            continue;
        allApplications_.push_back(candidate);
        added = true;
    }
    if (!added)
        return;
    reloadTable();
    changeSelectAllButton();
}

void QuitAppsPage::changeCpuAndMemory()
{
    updateSysStat();
    // The lister compares the running set with the rows, so only new pids make new rows.
    getAllProcess();
}

void QuitAppsPage::updateSysStat()
{
    if (sampling_ || (!deps_.cpuMonitor && !deps_.memoryMonitor))
        return;
    sampling_ = true;
    QPointer<QuitAppsPage> page(this);
    platform::Run::global(samples_.start(), [page, slot = &samples_, cpu = deps_.cpuMonitor,
                                             memory = deps_.memoryMonitor](platform::Run &run) {
        std::optional<float> load;
        if (cpu)
            if (const auto loads = cpu->monitorCPU())
                load = CpuMonitor::machineLoad(*loads) * 100.0f;
        std::optional<float> used;
        if (memory)
            used = memory->usagePercent().usedPercent();
        slot->deliver(run, page, [page, load, used] {
            page->sampling_ = false;
            if (load)
                setFigure(page->cpuLabel_, *load);
            if (used)
                setFigure(page->memoryLabel_, *used);
        });
    });
}

void QuitAppsPage::setiTemperature()
{
    if (readingTemperature_ || !deps_.smartAttribute)
        return;
    readingTemperature_ = true;
    const bool first = !smartOpened_;
    smartOpened_ = true;
    QPointer<QuitAppsPage> page(this);
    platform::Run::global(
        temperatures_.start(), [page, slot = &temperatures_, reader = deps_.smartAttribute, first](platform::Run &run) {
            if (first)
                reader->GetSmartAttribute("disk0");
            else
                reader->readThresholds();
            const int32_t degrees = reader->GetTemperature();
            slot->deliver(run, page, [page, degrees] {
                page->readingTemperature_ = false;
                platform::log(QStringLiteral("---------%1° (the disk's temperature as SMART reports it)").arg(degrees));
                page->TemperatureLabel_->setText(QStringLiteral("%1°").arg(degrees));
            });
        });
}

void QuitAppsPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    changeCloseButtonState(index.row());
}

void QuitAppsPage::changeCloseButtonState(int row)
{
    if (row < 0 || row >= int(allApplications_.size()))
        return;
    listTableView_->setRowNum(row);
    allApplications_[size_t(row)].bIsSelected = !allApplications_[size_t(row)].bIsSelected;
    reloadTable();
    changeSelectAllButton();
}

void QuitAppsPage::changeSelectAllButton()
{
    const auto ticked = std::count_if(allApplications_.begin(), allApplications_.end(),
                                      [](const TaskManagerInfo &row) { return row.bIsSelected; });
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

void QuitAppsPage::setAllSelectOrNoSelect()
{
    const bool tick = selectAllButSt_ != 1;
    selectAllButSt_ = tick ? 1 : 0;
    setSelectAllImage(tick ? "checkbox-checked" : "checkbox-unsel");
    for (TaskManagerInfo &row : allApplications_)
        row.bIsSelected = tick;
    closeBut_->setButtonEnabled(tick);
    reloadTable();
}

void QuitAppsPage::closeButtonAction()
{
    closeBut_->setButtonEnabled(false);
    std::vector<TaskManagerInfo> kept;
    for (const TaskManagerInfo &row : allApplications_) {
        if (!row.bIsSelected) {
            kept.push_back(row);
            continue;
        }
        // Every process of the application goes; a process that ended or whose pid now names
        // another one is gone already. One that refused the signal still runs, so the row stays.
        const auto result = deps_.forceQuit ? deps_.forceQuit(row) : platform::RunningApplications::Quit::Refused;
        if (result == platform::RunningApplications::Quit::Refused) {
            platform::log(QStringLiteral("Cannot quit %1 (%2)").arg(row.name).arg(row.pID));
            kept.push_back(row);
        }
    }
    allApplications_ = std::move(kept);
    reloadTable();
    changeSelectAllButton();
}

void QuitAppsPage::refButtonAction()
{
    allApplications_.clear();
    reloadTable();
    changeSelectAllButton();
    getAllProcess();
}
