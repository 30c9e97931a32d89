/*
 * Keeps the Disk Manager page's volume list, its rows, the selection and the actions on volumes,
 * and does the slow work through two run slots. A refresh enumerates volumes on the global queue
 * and hands the list to refreshEnded on the main thread. Actions wait in waitingActions_ and run
 * one plan at a time through startNextAction. refresh, startRefresh, holdPassed and refreshEnded
 * share refreshing_, held_ and refreshPending_, so at most one enumeration runs and requests made
 * meanwhile become one later refresh. First Aid runs apart from both slots, through the
 * FirstAidRun held in firstAid_.
 */
#include "disks/DiskManagerPageModel.h"

#include "disks/DiskUtilRunner.h"
#include "disks/FirstAidRun.h"
#include "disks/MountWatcher.h"
#include "disks/VolumeManager.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

#include <QPointer>

namespace {

// A case-insensitive substring test, used to spot a file system name such as "ntfs" inside a
// volume's type string.
bool containsNoCase(const QString &text, const char *part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

} // namespace

DiskManagerPageModel::DiskManagerPageModel(DiskManagerDeps deps, QObject *parent)
    : QObject(parent), deps_(std::move(deps))
{
    // The watcher is a child of this model; each mount or unmount it reports asks for a refresh,
    // which the hold may put off.
    watcher_ = new MountWatcher(deps_.mounts, deps_.mountInfo, this);
    connect(watcher_, &MountWatcher::onVolumeMount, this, &DiskManagerPageModel::refresh);
    connect(watcher_, &MountWatcher::onVolumeUnmount, this, &DiskManagerPageModel::refresh);
}

DiskManagerPageModel::~DiskManagerPageModel()
{
    // Both run slots are stopped before the First Aid run is torn down.
    refreshes_.stop();
    actions_.stop();
    if (firstAid_) {
        // Disconnecting first keeps any signal the run emits while it is deleted from reaching
        // this model's handlers during destruction.
        firstAid_->disconnect(this);
        delete firstAid_; // stops the utility
    }
}

// ---------------------------------------------------------------- refresh

void DiskManagerPageModel::refresh()
{
    // While an enumeration runs or the hold is on, the request is only remembered; holdPassed or
    // refreshEnded starts it later, so several requests collapse into one refresh.
    if (refreshing_ || held_) {
        refreshPending_ = true;
        return;
    }
    startRefresh();
}

void DiskManagerPageModel::holdPassed()
{
    held_ = false;
    // If an enumeration is still running, refreshEnded starts the pending refresh instead.
    if (refreshPending_ && !refreshing_)
        startRefresh();
}

void DiskManagerPageModel::startRefresh()
{
    // Example: a refresh starts at 0 s and a mount at 0.5 s sets refreshPending_; if the list is
    // in at 1 s, refreshEnded sees held_ and waits, and holdPassed starts the second refresh at 2
    // s.
    held_ = true;
    refreshPending_ = false;
    refreshing_ = true;
    deps_.clock->after(refreshHoldMilliseconds, this, [this] { holdPassed(); });
    const std::shared_ptr<platform::Run> run = refreshes_.start();
    // The model may go while the worker runs: the slot hands back through a guard made here.
    const QPointer<DiskManagerPageModel> self(this);
    // Enumeration and record building run off the main thread; only the finished list comes back.
    platform::Run::global(run, [this, self, clock = deps_.clock](platform::Run &worker) {
        std::optional<std::vector<VolumeRecord>> volumes;
        // A missing answer stays a missing list, not an empty one, and refreshEnded takes it as a
        // reason to try again; an empty answer gives an empty list.
        if (const std::optional<QVariantList> infos = VolumeManager(clock).enumDiskVolumesInfo()) {
            volumes.emplace();
            for (const QVariant &info : *infos)
                volumes->push_back(VolumeRecord::fromVolumeInfo(info.toMap()));
        }
        // The list is moved into the callback, which runs refreshEnded on the main thread through
        // the self guard.
        refreshes_.deliver(worker, self, [this, volumes = std::move(volumes)] { refreshEnded(volumes); });
    });
}

void DiskManagerPageModel::refreshEnded(std::optional<std::vector<VolumeRecord>> volumes)
{
    refreshing_ = false;
    if (volumes) {
        // The selection is copied before volumes_ is replaced, since selectedVolume points into
        // the old vector.
        std::optional<VolumeRecord> keep;
        if (const VolumeRecord *selected = selectedVolume())
            keep = *selected;
        volumes_ = std::move(*volumes);
        rebuildRows(keep);
        emit volumesReloaded();
    } else {
        refreshPending_ = true; // another enumeration had only just started: come back later
    }
    // A retry or a queued request starts now only if the hold has passed; otherwise holdPassed
    // starts it.
    if (refreshPending_ && !held_)
        startRefresh();
}

// The rows are built in two passes: pass 0 adds the fixed volumes (canEject false), pass 1 the
// ejectable ones, with -1 header markers at row 0 and between the sections. Example: volumes [usb
// (ejectable), sda1, sda2] give rows [-1, 1, 2, -1, 0], with internalCount_ 2 and the External
// header at row 3.
void DiskManagerPageModel::rebuildRows(const std::optional<VolumeRecord> &keep)
{
    rows_.clear();
    rows_.push_back(-1);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t n = 0; n < volumes_.size(); ++n) {
            if (volumes_[n].canEject == (pass == 1))
                rows_.push_back(int(n));
        }
        if (pass == 0) {
            // This counts the rows added after the first header, that is, the fixed volumes.
            internalCount_ = int(rows_.size()) - 1;
            rows_.push_back(-1);
        }
    }
    selectedRow_ = -1;
    // The kept volume is found by sameVolume, not by its index, because the order may change; if
    // several rows match, the last one wins.
    for (size_t row = 0; row < rows_.size() && keep; ++row) {
        if (rows_[row] >= 0 && volumes_[rows_[row]].sameVolume(*keep))
            selectedRow_ = int(row);
    }
    // Else the first volume, internal or, when there is none, external.
    for (size_t row = 0; row < rows_.size() && selectedRow_ < 0; ++row) {
        // With no volume at all, selectedRow_ stays -1.
        if (rows_[row] >= 0)
            selectedRow_ = int(row);
    }
}

// ---------------------------------------------------------------- rows

int DiskManagerPageModel::rowCount() const
{
    // With no volumes, even the two header rows are hidden, so the table shows emptyText instead.
    return volumes_.empty() ? 0 : int(rows_.size());
}

bool DiskManagerPageModel::isHeaderRow(int row) const
{
    return row >= 0 && row < rowCount() && rows_[row] < 0;
}

QString DiskManagerPageModel::headerTitle(int row) const
{
    // Only row 0 is "Internal"; every other row, volume rows included, gets "External", so callers
    // check isHeaderRow first.
    return row == 0 ? tr("Internal") : tr("External");
}

const VolumeRecord *DiskManagerPageModel::volumeAtRow(int row) const
{
    if (row < 0 || row >= rowCount() || rows_[row] < 0)
        return nullptr;
    // The pointer goes into volumes_ and is no longer valid once a refresh swaps the list in.
    return &volumes_[rows_[row]];
}

QString DiskManagerPageModel::emptyText() const
{
    return volumes_.empty() ? tr("No volumes found") : QString();
}

bool DiskManagerPageModel::select(int row)
{
    if (!volumeAtRow(row))
        return false;
    selectedRow_ = row;
    return true;
}

QString DiskManagerPageModel::iconName(const VolumeRecord &volume)
{
    // Ejectable is tested first, so an ejectable volume mounted at "/" still gets ic_disk_out.
    return volume.canEject                  ? QStringLiteral("ic_disk_out")
           : volume.volumeMountPoint == "/" ? QStringLiteral("ic_disk_os")
                                            : QStringLiteral("ic_disk");
}

std::vector<bool> DiskManagerPageModel::actionStates(const VolumeRecord &volume)
{
    const bool mounted = volume.isVolumeMounted();
    // Indexed by Action and sized ActionCount; every entry starts false.
    std::vector<bool> states(ActionCount);
    // Renaming is refused for any volume whose type mentions ntfs, in any case.
    states[Rename] = mounted && !containsNoCase(volume.diskType, "ntfs");
    // The volume mounted at the root is never offered for formatting.
    states[Format] = mounted && volume.volumeMountPoint != "/";
    states[Eject] = volume.canEject;
    states[Open] = mounted;
    states[Mount] = volume.canEject;
    states[FirstAid] = mounted;
    return states;
}

std::vector<bool> DiskManagerPageModel::selectedActionStates() const
{
    const VolumeRecord *volume = selectedVolume();
    // With nothing selected, every action is off.
    if (!volume)
        return std::vector<bool>(ActionCount);
    std::vector<bool> states = actionStates(*volume);
    states[FirstAid] = states[FirstAid] && !isFirstAidRunning();
    return states;
}

// ---------------------------------------------------------------- actions

void DiskManagerPageModel::runPlan(const VolumeCommands::Plan &plan,
                                   std::function<void(const platform::PathError &)> done)
{
    // Plans run in the order they were asked for; one starts at once only when none is running,
    // otherwise startNextAction picks it up after the current plan's callback.
    waitingActions_.push_back({plan, std::move(done)});
    if (!acting_)
        startNextAction();
}

void DiskManagerPageModel::startNextAction()
{
    // acting_ goes false when the queue drains, so the next runPlan starts its plan at once.
    acting_ = !waitingActions_.empty();
    if (!acting_)
        return;
    WaitingAction action = std::move(waitingActions_.front());
    waitingActions_.pop_front();
    const std::shared_ptr<platform::Run> run = actions_.start();
    const QPointer<DiskManagerPageModel> self(this);
    platform::Run::global(run, [self, actions = &actions_, action = std::move(action)](platform::Run &worker) {
        platform::PathError failure;
        // The argument lists run in order and stop at the first failure, so no later step runs
        // after a failed one.
        for (const QStringList &arguments : action.plan.runs) {
            const DiskUtilRunner::Result result = DiskUtilRunner::run(arguments, action.plan.limit);
            if (!result.ok()) {
                // The utility names no errno: its words, at the device it was asked about.
                failure = {0, arguments.back().toStdString(), result.failure().toStdString()};
                platform::log(QStringLiteral("diskutil %1 failed: %2").arg(arguments.front(), result.failure()));
                break;
            }
        }
        // The utility was not stopped midway: what it did is shown whatever happened meanwhile.
        actions->deliverEvenIfStopped(worker, self, [self, done = action.done, failure] {
            // The next queued plan starts only after this plan's done callback has run.
            done(failure);
            self->startNextAction();
        });
    });
}

void DiskManagerPageModel::runVolumeAction(const VolumeCommands::Plan &plan, const QString &failureTitle)
{
    // An empty plan does nothing at all: no notice, no actionEnded and no refresh.
    if (plan.isEmpty())
        return;
    runPlan(plan, [this, failureTitle](const platform::PathError &failure) {
        if (failure)
            emit notice(failureTitle, QString::fromStdString(failure.said));
        // `!failure` makes ok true when the plan had no failure.
        emit actionEnded(!failure);
        refresh();
    });
}

void DiskManagerPageModel::open()
{
    const VolumeRecord *volume = selectedVolume();
    // A volume without a mount point is not opened.
    if (volume && !volume->volumeMountPoint.empty())
        deps_.workspace->openPath(volume->volumeMountPoint);
}

void DiskManagerPageModel::mountOrUnmount()
{
    if (const VolumeRecord *volume = selectedVolume())
        runVolumeAction(VolumeCommands::mount(*volume), tr("The volume could not be mounted or unmounted."));
}

void DiskManagerPageModel::eject()
{
    if (const VolumeRecord *volume = selectedVolume())
        runVolumeAction(VolumeCommands::eject(*volume), tr("The volume could not be ejected."));
}

// The record is copied, so a refresh that replaces volumes_ neither changes nor invalidates the
// volume a dialog works on; the returned pointer refers to the slot member.
const VolumeRecord *DiskManagerPageModel::captureSelected(VolumeRecord &slot) const
{
    const VolumeRecord *volume = selectedVolume();
    if (!volume)
        return nullptr;
    slot = *volume;
    return &slot;
}

const VolumeRecord *DiskManagerPageModel::askRename()
{
    return captureSelected(renameVolume_);
}

void DiskManagerPageModel::rename(const QString &typedName)
{
    const VolumeCommands::Plan plan = VolumeCommands::rename(renameVolume_, typedName);
    if (plan.isEmpty())
        return;
    // The new name is the last argument of the plan's first run, and it may be the typed name
    // shortened to the file system's limit.
    const QString given = plan.runs.front().back();
    bool inBytes = false;
    // inBytes says whether the limit counts bytes or characters and picks the notice's wording.
    // Example: with a limit of 11 and a 13-character typed name given back as 11 characters, cut
    // is true.
    const int limit = VolumeCommands::nameLimit(renameVolume_.diskType, &inBytes);
    // Upper case is no cut: a FAT32 name of the same length is what the user typed.
    const bool cut = given.size() < typedName.size();
    // The values are copied into the callback, because another askRename may overwrite
    // renameVolume_ before the plan ends.
    const QString fileSystem = renameVolume_.diskType;
    runPlan(plan, [this, given, cut, limit, inBytes, fileSystem](const platform::PathError &failure) {
        if (failure)
            emit notice(tr("The volume could not be renamed."), QString::fromStdString(failure.said));
        else if (cut)
            emit notice(tr("The name was shortened."),
                        (inBytes
                             ? tr("A %1 volume's name holds at most %2 bytes, so the volume is now named '%3'.")
                             : tr("A %1 volume's name holds at most %2 characters, so the volume is now named '%3'."))
                            .arg(fileSystem)
                            .arg(limit)
                            .arg(given));
        emit actionEnded(!failure);
        refresh();
    });
}

const VolumeRecord *DiskManagerPageModel::askFormat()
{
    return captureSelected(formatVolume_);
}

void DiskManagerPageModel::format(const QString &typedName, const QString &type)
{
    // The name for the notice is taken now, before the erase renames the volume.
    const QString shown = formatVolume_.volumeName;
    runPlan(VolumeCommands::erase(formatVolume_, typedName, type), [this, shown](const platform::PathError &failure) {
        emit formatEnded();
        // Dropping the hold lets this refresh start at once, unless an enumeration is already
        // running.
        held_ = false;
        refresh();
        // The notice and actionEnded come endNoticeMilliseconds after formatEnded; the failure is
        // copied into the timer's callback.
        deps_.clock->after(endNoticeMilliseconds, this, [this, shown, failure] {
            if (!failure)
                emit notice(tr("Format completed."), tr("'%1' has been formatted.").arg(shown));
            else
                emit notice(tr("The volume could not be formatted."), QString::fromStdString(failure.said));
            emit actionEnded(!failure);
        });
    });
}

// ---------------------------------------------------------------- First Aid

const VolumeRecord *DiskManagerPageModel::askFirstAid()
{
    // Null while a check runs, so a second First Aid dialog cannot retarget aidVolume_.
    return isFirstAidRunning() ? nullptr : captureSelected(aidVolume_);
}

const VolumeRecord *DiskManagerPageModel::startFirstAid(bool repair, bool unmountFirst)
{
    if (isFirstAidRunning())
        return nullptr;
    // The run is a child of this model; firstAid_ pointing at it is what isFirstAidRunning
    // reports.
    auto *run = new FirstAidRun(this);
    firstAid_ = run;
    connect(run, &FirstAidRun::output, this, &DiskManagerPageModel::firstAidOutput);
    connect(run, &FirstAidRun::needsUnmount, this, &DiskManagerPageModel::firstAidNeedsUnmount);
    // firstAid_ is cleared only if it still points at this run, and the run is deleted later
    // rather than now because it is the one emitting the signal.
    connect(run, &FirstAidRun::finished, this, [this, run](bool ok, const QString &failure) {
        if (firstAid_ == run)
            firstAid_ = nullptr;
        run->deleteLater();
        emit firstAidFinished(ok, failure);
        emit actionEnded(ok);
    });
    // The arguments are built now from aidVolume_, so the delayed start uses the volume captured
    // at this call.
    const QStringList arguments = VolumeCommands::check(aidVolume_, repair, unmountFirst);
    // The timer's context is the run, so the callback does not fire if the run is deleted first.
    deps_.clock->after(firstAidDelayMilliseconds, run, [this, run, arguments] {
        if (firstAid_ != run)
            return; // its window was closed first
        // A start failure goes through the run's own finished signal, so it gets the same cleanup
        // and signals as a normal end.
        if (!run->start(arguments))
            emit run->finished(false, tr("The disk utility could not be started."));
    });
    return &aidVolume_;
}

void DiskManagerPageModel::stopFirstAid()
{
    if (!firstAid_)
        return;
    // A running utility is stopped; a run still waiting out the delay is finished here, which
    // clears firstAid_ and makes the delayed start return.
    if (firstAid_->isRunning())
        firstAid_->stop();
    else
        emit firstAid_->finished(false, tr("First Aid was stopped."));
}
