/*
 * Keeps the Quit APPs rows, their ticks and the machine figures, doing slow work on workers. start
 * takes the first CPU reading, lists and samples once, then samples and lists every figures
 * interval and reads the disk temperature every temperature interval. Each worker hands its result
 * back through deliver, where busy flags stop overlapping runs, and listingOutdated_ with
 * listAgain_ drop and redo a listing that Close or refresh made stale.
 */
#include "quitapps/QuitAppsPageModel.h"

#include "platform/Log.h"
#include "quitapps/CpuMonitor.h"
#include "quitapps/MemoryMonitor.h"
#include "quitapps/SmartAttribute.h"

#include <QPointer>

#include <algorithm>

QuitAppsPageModel::Figure QuitAppsPageModel::figure(float percent)
{
    // Example: 63.24 shows "63.2%" and is high; exactly 50 is not.
    return {QString::asprintf("%.1f%%", double(percent)), percent > 50.0f};
}

QuitAppsPageModel::QuitAppsPageModel(QuitAppsDeps deps, QObject *parent) : QObject(parent), deps_(std::move(deps)) {}

void QuitAppsPageModel::start()
{
    // getNumCPUs stores the base reading; without one, monitorCPU gives nothing.
    if (deps_.cpuMonitor)
        deps_.cpuMonitor->getNumCPUs();
    list();
    sample();
    platform::Clock &clock = *deps_.clock;
    figuresTimer_ = clock.every(figuresIntervalMs, this, [this] {
        sample();
        // The lister compares the running set with the rows, so only new pids make new rows.
        list();
    });
    temperatureTimer_ = clock.every(temperatureIntervalMs, this, [this] { readTemperature(); });
}

// Lists the running applications on a worker and appends those not listed yet; a listed
// one takes the processes it has now, so that Close reaches an instance started since.
// Rows are never dropped here: a quit application stays until Close or the refresh button.
void QuitAppsPageModel::list()
{
    if (!deps_.applications)
        return;
    // Requests during a listing are remembered once and run when it ends, however many came.
    if (listing_) {
        listAgain_ = true;
        return;
    }
    listing_ = true;
    QPointer<QuitAppsPageModel> model(this);
    // The task works on a copy of deps, not on the model's members; results reach the model only
    // through deliver.
    platform::Run::global(listings_.start(), [model, slot = &listings_, deps = deps_](platform::Run &run) {
        std::vector<TaskManagerInfo> found;
        for (const RunningApplication &app : deps.applications()) {
            TaskManagerInfo row;
            row.icon = app.icon;
            row.name = app.name;
            row.pID = app.pid;
            row.startTime = app.startTime;
            row.desktopFile = app.desktopFile;
            // An application with no process list counts as its main process alone.
            row.processes =
                app.processes.empty() ? std::vector<platform::ProcessId>{{app.pid, app.startTime}} : app.processes;
            uint64_t bytes = 0;
            if (deps.residentBytes)
                for (const platform::ProcessId &process : row.processes)
                    bytes += deps.residentBytes(process.pid);
            // Resident bytes summed over its processes: 100 MB and 50 MB give 150 MB.
            row.memSize = float(bytes);
            found.push_back(std::move(row));
        }
        slot->deliver(run, model, [model, found = std::move(found)] {
            model->listing_ = false;
            // A stale listing is thrown away but still clears the flags and starts the listing
            // that replaces it.
            if (!model->listingOutdated_)
                model->addApplications(found);
            model->listingOutdated_ = false;
            if (model->listAgain_) {
                model->listAgain_ = false;
                model->list();
            }
        });
    });
}

void QuitAppsPageModel::addApplications(const std::vector<TaskManagerInfo> &found)
{
    bool added = false;
    for (const TaskManagerInfo &candidate : found) {
        const auto known = std::find_if(rows_.begin(), rows_.end(),
                                        [&](const TaskManagerInfo &row) { return row.isSameApplication(candidate); });
        if (known != rows_.end()) {
            // A known row keeps its tick and takes the current processes and memory size.
            known->processes = candidate.processes;
            known->memSize = candidate.memSize;
            continue;
        }
        // The entry named as this program itself is never listed, so it cannot be ticked and quit.
        if (candidate.name == QLatin1String("Pumicor"))
            continue;
        rows_.push_back(candidate);
        added = true;
    }
    // When only known rows changed, their new memory sizes wait for the next rowsChanged.
    if (!added)
        return;
    setTicks();
    emit rowsChanged();
}

void QuitAppsPageModel::setTicks()
{
    const auto ticked =
        std::count_if(rows_.begin(), rows_.end(), [](const TaskManagerInfo &row) { return row.bIsSelected; });
    // Example: 3 rows with 2 ticked give Some, with 0 None, with 3 All; an empty list gives None.
    if (ticked == 0)
        ticks_ = Ticks::None;
    else
        ticks_ = size_t(ticked) == rows_.size() ? Ticks::All : Ticks::Some;
}

QString QuitAppsPageModel::ticksImage() const
{
    switch (ticks_) {
    case Ticks::None:
        return QStringLiteral("checkbox-unsel");
    case Ticks::Some:
        return QStringLiteral("checkbox-halfchecked");
    case Ticks::All:
        break;
    }
    return QStringLiteral("checkbox-checked");
}

void QuitAppsPageModel::toggle(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return;
    rows_[size_t(row)].bIsSelected = !rows_[size_t(row)].bIsSelected;
    setTicks();
    emit rowsChanged();
}

void QuitAppsPageModel::tickAll()
{
    // Counted as every row ticked even while the list is empty, as the box then shows.
    const bool tick = ticks_ != Ticks::All;
    // From None or Some it ticks every row; from All it clears them.
    ticks_ = tick ? Ticks::All : Ticks::None;
    for (TaskManagerInfo &row : rows_)
        row.bIsSelected = tick;
    emit rowsChanged();
}

void QuitAppsPageModel::closeTicked()
{
    std::vector<TaskManagerInfo> kept;
    for (const TaskManagerInfo &row : rows_) {
        if (!row.bIsSelected) {
            kept.push_back(row);
            continue;
        }
        // Every process of the application goes; a process that ended or whose pid now names
        // another one is gone already. One that refused the signal still runs, so the row stays.
        const auto result = deps_.forceQuit ? deps_.forceQuit(row) : RunningApplications::Quit::Refused;
        if (result == RunningApplications::Quit::Refused) {
            platform::log(QStringLiteral("Cannot quit %1 (%2)").arg(row.name).arg(row.pID));
            kept.push_back(row);
        }
    }
    // Unticked and refused rows remain, in their order.
    rows_ = std::move(kept);
    setTicks();
    emit rowsChanged();
    outdateListing();
}

// A listing made before the rows were rebuilt would bring back what Close ended or what a
// refresh left out; it is dropped and made again.
void QuitAppsPageModel::outdateListing()
{
    if (!listing_)
        return;
    // Without a listing in flight there is nothing to drop.
    listingOutdated_ = true;
    listAgain_ = true;
}

void QuitAppsPageModel::refresh()
{
    // The empty list shows until the new listing returns.
    rows_.clear();
    setTicks();
    emit rowsChanged();
    outdateListing();
    list();
}

void QuitAppsPageModel::sample()
{
    // Skips while a sample runs, so the monitors are never used by two calls at once.
    if (sampling_ || (!deps_.cpuMonitor && !deps_.memoryMonitor))
        return;
    sampling_ = true;
    QPointer<QuitAppsPageModel> model(this);
    platform::Run::global(samples_.start(), [model, slot = &samples_, cpu = deps_.cpuMonitor,
                                             memory = deps_.memoryMonitor](platform::Run &run) {
        std::optional<float> load;
        if (cpu)
            if (const auto loads = cpu->monitorCPU())
                load = CpuMonitor::machineLoad(*loads) * 100.0f;
        std::optional<float> used;
        if (memory)
            used = memory->usagePercent().usedPercent();
        slot->deliver(run, model, [model, load, used] {
            model->sampling_ = false;
            // A failed reading keeps the previous figure, yet figuresChanged still fires.
            if (load)
                model->cpu_ = figure(*load);
            if (used)
                model->memory_ = figure(*used);
            emit model->figuresChanged();
        });
    });
}

void QuitAppsPageModel::readTemperature()
{
    if (readingTemperature_ || !deps_.smartAttribute)
        return;
    readingTemperature_ = true;
    // The first reading opens the disk; later ones only reread thresholds before the temperature.
    const bool first = !smartOpened_;
    smartOpened_ = true;
    QPointer<QuitAppsPageModel> model(this);
    platform::Run::global(temperatures_.start(), [model, slot = &temperatures_, reader = deps_.smartAttribute,
                                                  first](platform::Run &run) {
        if (first)
            reader->getSmartAttribute("disk0");
        else
            reader->readThresholds();
        const int32_t degrees = reader->getTemperature();
        slot->deliver(run, model, [model, degrees] {
            model->readingTemperature_ = false;
            platform::log(QStringLiteral("---------%1° (the disk's temperature as SMART reports it)").arg(degrees));
            // Example: 38 shows "38°".
            model->temperatureText_ = QStringLiteral("%1°").arg(degrees);
            emit model->temperatureChanged();
        });
    });
}
