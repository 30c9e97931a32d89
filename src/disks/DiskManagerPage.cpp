#include "disks/DiskManagerPage.h"

#include "disks/ActionEndDialog.h"
#include "disks/DiskUtilRunner.h"
#include "disks/FirstAidRun.h"
#include "disks/MountWatcher.h"
#include "disks/RepairDiskCell.h"
#include "disks/VolumeIconTitleCell.h"
#include "disks/VolumeManager.h"
#include "disks/VolumeTextCell.h"
#include "kit/PlainLabel.h"
#include "kit/RoundedTextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "shared/CommonUtilities.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace {

constexpr int margin = 24;
constexpr int tableTop = 84;

// A dialog in hand may still be inside its modal session: the one it replaces goes once
// control is back in the event loop.
template <typename Dialog> void replaceDialog(std::unique_ptr<Dialog> &slot, Dialog *fresh)
{
    if (slot)
        slot.release()->deleteLater();
    slot.reset(fresh);
}

bool containsNoCase(const QString &text, const char *part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

} // namespace

DiskManagerPage::DiskManagerPage(DiskManagerDeps deps, QObject *parent) : QObject(parent), deps_(std::move(deps))
{
    loadDiskViewController();
    parTableView_->setDataSource(this);
    parTableView_->setListDelegate(this);
    watchMu_ = new MountWatcher(deps_.mounts, deps_.mountInfo, this);
    connect(watchMu_, &MountWatcher::MCVolumeMount, this, &DiskManagerPage::getallVolumes);
    connect(watchMu_, &MountWatcher::MCVolumeUnmount, this, &DiskManagerPage::getallVolumes);
}

DiskManagerPage::~DiskManagerPage()
{
    refreshes_.stop();
    if (firstAid_) {
        firstAid_->disconnect(this);
        delete firstAid_; // stops the utility
    }
    // The dialogs are children of the page's window: they go before it.
    renameDialog_.reset();
    formatDialog_.reset();
    actionEndDialog_.reset();
    firstAidDialog_.reset();
    firstAidOutput_.reset();
    if (view_ && !view_->parent())
        delete view_;
}

void DiskManagerPage::loadDiskViewController()
{
    view_ = new QWidget;
    view_->resize(kToolPageWidth, kToolPageHeight);
    QWidget *panel = ToolPanel::make(view_);
    auto *title = PlainLabel::make(panel, QRect(margin, 22, 400, 30), 22, getColor(51, 51, 51, 1));
    title->setText(tr("Disk Manager"));
    PlainLabel::style(title, 22, getColor(51, 51, 51, 1), QFont::Bold);
    PlainLabel::make(panel, QRect(margin, 54, 600, 20), 13, getColor(123, 133, 148, 1),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     tr("Open, mount, eject, rename, format and check your disks and volumes."));
    parTableView_ = new VolumeTableView(panel);
    parTableView_->setGeometry(10, tableTop, kToolPageWidth - 20, kToolPageHeight - tableTop - 10);
}

// --- Refresh ---

void DiskManagerPage::getallVolumes()
{
    if (isScanV_ || begin_) {
        refreshPending_ = true;
        return;
    }
    startRefresh();
}

void DiskManagerPage::changeBeginValue()
{
    begin_ = false;
    if (refreshPending_ && !isScanV_)
        startRefresh();
}

void DiskManagerPage::startRefresh()
{
    begin_ = true;
    refreshPending_ = false;
    isScanV_ = true;
    deps_.clock->after(refreshHoldMilliseconds, this, [this] { changeBeginValue(); });
    const std::shared_ptr<platform::Run> run = refreshes_.start();
    // The page may go while the worker runs: it hands back through a guard made here.
    const QPointer<DiskManagerPage> self(this);
    platform::Run::global(run, [self, run, clock = deps_.clock](platform::Run &) {
        std::optional<std::vector<VolumeRecord>> volumes;
        if (const std::optional<QVariantList> infos = VolumeManager(clock).enumDiskVolumesInfo()) {
            volumes.emplace();
            for (const QVariant &info : *infos)
                volumes->push_back(VolumeRecord::fromVolumeInfo(info.toMap()));
        }
        platform::Dispatch::mainAsync([self, run, volumes = std::move(volumes)] {
            if (self)
                self->refreshEnded(*run, volumes);
        });
    });
}

void DiskManagerPage::refreshEnded(const platform::Run &run, std::optional<std::vector<VolumeRecord>> volumes)
{
    if (!refreshes_.isCurrent(run))
        return;
    isScanV_ = false;
    if (volumes) {
        std::optional<VolumeRecord> keep;
        if (const VolumeRecord *selected = selectVolume())
            keep = *selected;
        allVolumeArr_ = std::move(*volumes);
        parTableView_->setEmptyText(allVolumeArr_.empty() ? tr("No volumes found") : QString());
        rebuildRows(keep);
        parTableView_->reloadData();
        emit volumesReloaded();
    } else {
        refreshPending_ = true; // another enumeration had only just started: come back later
    }
    if (refreshPending_ && !begin_)
        startRefresh();
}

void DiskManagerPage::rebuildRows(const std::optional<VolumeRecord> &keep)
{
    rows_.clear();
    rows_.push_back(-1);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t n = 0; n < allVolumeArr_.size(); ++n) {
            if (allVolumeArr_[n].bCanEject == (pass == 1))
                rows_.push_back(int(n));
        }
        if (pass == 0) {
            inDiskCout_ = int(rows_.size()) - 1;
            rows_.push_back(-1);
        }
    }
    selectIndex_ = -1;
    for (size_t row = 0; row < rows_.size() && keep; ++row) {
        if (rows_[row] >= 0 && allVolumeArr_[rows_[row]].sameVolume(*keep))
            selectIndex_ = int(row);
    }
    // Else the first volume, internal or, when there is none, external.
    for (size_t row = 0; row < rows_.size() && selectIndex_ < 0; ++row) {
        if (rows_[row] >= 0)
            selectIndex_ = int(row);
    }
    parTableView_->setSelectNum(selectIndex_);
}

// --- Table ---

const VolumeRecord *DiskManagerPage::volumeAtRow(int row) const
{
    if (row < 0 || size_t(row) >= rows_.size() || rows_[row] < 0)
        return nullptr;
    return &allVolumeArr_[rows_[row]];
}

const VolumeRecord *DiskManagerPage::selectVolume() const
{
    return volumeAtRow(selectIndex_);
}

bool DiskManagerPage::isHeaderRow(int row) const
{
    return row >= 0 && size_t(row) < rows_.size() && rows_[row] < 0;
}

int DiskManagerPage::numberOfRowsInTableView() const
{
    return allVolumeArr_.empty() ? 0 : int(rows_.size());
}

int DiskManagerPage::heightOfRow(int row) const
{
    return row == selectIndex_ ? selectedRowHeight : rowHeight;
}

bool DiskManagerPage::shouldSelectRow(int row)
{
    if (!volumeAtRow(row))
        return false;
    selectIndex_ = row;
    parTableView_->setSelectNum(row);
    parTableView_->reloadData();
    return true;
}

QWidget *DiskManagerPage::viewForRow(int row)
{
    if (allVolumeArr_.empty() || row < 0 || size_t(row) >= rows_.size())
        return nullptr;
    if (rows_[row] < 0)
        return RepairDiskCell::header(row == 0 ? tr("Internal") : tr("External"));
    const bool selected = row == selectIndex_;
    auto *view = RepairDiskCell::volume(parTableView_->width() - 10, selected);
    fillVolumeRow(view, allVolumeArr_[rows_[row]], selected);
    return view;
}

std::vector<bool> DiskManagerPage::buttonStates(const VolumeRecord &volume)
{
    const bool mounted = volume.isVolumeMounted();
    std::vector<bool> states(RepairDiskCell::ButtonCount);
    states[RepairDiskCell::Rename] = mounted && !containsNoCase(volume.diskType, "ntfs");
    states[RepairDiskCell::Format] = mounted && volume.volumeMountPoint != "/";
    states[RepairDiskCell::Eject] = volume.bCanEject;
    states[RepairDiskCell::Open] = mounted;
    states[RepairDiskCell::Mount] = volume.bCanEject;
    states[RepairDiskCell::FirstAid] = mounted;
    return states;
}

QString DiskManagerPage::iconName(const VolumeRecord &volume)
{
    return volume.bCanEject                 ? QStringLiteral("ic_disk_out")
           : volume.volumeMountPoint == "/" ? QStringLiteral("ic_disk_os")
                                            : QStringLiteral("ic_disk");
}

void DiskManagerPage::fillVolumeRow(RepairDiskCell *view, const VolumeRecord &volume, bool selected)
{
    view->nameCell()->setImage(platform::Bundle::image(iconName(volume), QSize(40, 40)));
    view->nameCell()->setTitle(volume.volumeName);
    view->nameCell()->setToolTip(volume.volumeName);
    view->typeField()->setText(volume.diskType);
    view->typeField()->setToolTip(volume.diskType);
    // Both are size texts of our own making, never names: safe to set as markup.
    view->sizeField()->setText(
        QStringLiteral(
            "<span style=\"color:#7b8594\"><span style=\"font-size:13px; color:#333333\">%1</span> / %2</span>")
            .arg(volume.volumeFreeSize, volume.volumeTotalSize));
    view->sizeField()->setToolTip(QStringLiteral("%1 / %2").arg(volume.volumeFreeSize, volume.volumeTotalSize));
    if (!selected)
        return;

    struct ButtonRule {
        const char *title;
        void (DiskManagerPage::*action)();
    };
    static const ButtonRule rules[RepairDiskCell::ButtonCount] = {
        {QT_TR_NOOP("Rename"), &DiskManagerPage::showRenameWindow},
        {QT_TR_NOOP("Format"), &DiskManagerPage::formatButtonAction},
        {QT_TR_NOOP("Eject"), &DiskManagerPage::ejectButtonAction},
        {QT_TR_NOOP("Open"), &DiskManagerPage::OpenButtonAction},
        {QT_TR_NOOP("Mount"), &DiskManagerPage::mountButtonAction},
        {QT_TR_NOOP("First Aid"), &DiskManagerPage::firstAidButtonAction},
    };
    const std::vector<bool> states = selectedButtonStates(volume);
    for (int n = 0; n < RepairDiskCell::ButtonCount; ++n) {
        RoundedTextImageButton *button = view->button(RepairDiskCell::Button(n));
        button->setTextWithName(tr(rules[n].title), 12);
        button->setButtonEnabled(states[n]);
        // Queued: an action may open a dialog, and a refresh during it rebuilds this row.
        connect(button, &QAbstractButton::clicked, this, rules[n].action, Qt::QueuedConnection);
    }
}

std::vector<bool> DiskManagerPage::selectedButtonStates(const VolumeRecord &volume) const
{
    std::vector<bool> states = buttonStates(volume);
    states[RepairDiskCell::FirstAid] = states[RepairDiskCell::FirstAid] && !isFirstAidRunning();
    return states;
}

void DiskManagerPage::listRightMouseDown(int row, const QPoint &globalPos)
{
    if (!volumeAtRow(row))
        return;
    if (row != selectIndex_)
        shouldSelectRow(row);
    const VolumeRecord *volume = selectVolume();
    if (volumeMenu_)
        volumeMenu_->deleteLater();
    volumeMenu_ = new QMenu(view_);
    volumeMenu_->setAttribute(Qt::WA_DeleteOnClose);
    struct Entry {
        const char *title;
        void (DiskManagerPage::*action)();
    };
    static const Entry entries[RepairDiskCell::ButtonCount] = {
        {QT_TR_NOOP("Rename..."), &DiskManagerPage::showRenameWindow},
        {QT_TR_NOOP("Format..."), &DiskManagerPage::formatButtonAction},
        {QT_TR_NOOP("Eject"), &DiskManagerPage::ejectButtonAction},
        {QT_TR_NOOP("Open"), &DiskManagerPage::OpenButtonAction},
        {QT_TR_NOOP("Mount"), &DiskManagerPage::mountButtonAction},
        {QT_TR_NOOP("First Aid..."), &DiskManagerPage::firstAidButtonAction},
    };
    const std::vector<bool> states = selectedButtonStates(*volume);
    for (int n = 0; n < RepairDiskCell::ButtonCount; ++n) {
        QAction *action = volumeMenu_->addAction(tr(entries[n].title));
        action->setEnabled(states[n]);
        // Queued, as the row's buttons are: an action may open a modal dialog.
        connect(action, &QAction::triggered, this, entries[n].action, Qt::QueuedConnection);
    }
    volumeMenu_->popup(globalPos);
}

// --- Actions ---

void DiskManagerPage::runPlan(const VolumeCommands::Plan &plan, std::function<void(bool, const QString &)> done)
{
    auto run = std::make_shared<platform::Run>();
    const QPointer<DiskManagerPage> self(this);
    platform::Run::global(run, [self, plan, done = std::move(done)](platform::Run &) {
        bool ok = true;
        QString failure;
        for (const QStringList &arguments : plan.runs) {
            const DiskUtilRunner::Result result = DiskUtilRunner::run(arguments, plan.limit);
            if (!result.ok()) {
                ok = false;
                failure = result.failure();
                platform::log(QStringLiteral("diskutil %1 failed: %2").arg(arguments.front(), failure));
                break;
            }
        }
        platform::Dispatch::mainAsync([self, done, ok, failure] {
            if (self)
                done(ok, failure);
        });
    });
}

void DiskManagerPage::runVolumeAction(const VolumeCommands::Plan &plan, const QString &failureTitle)
{
    if (plan.isEmpty())
        return;
    runPlan(plan, [this, failureTitle](bool ok, const QString &failure) {
        if (!ok)
            showEndNotice(failureTitle, failure);
        emit actionEnded(ok);
        getallVolumes();
    });
}

void DiskManagerPage::showEndNotice(const QString &title, const QString &detail)
{
    replaceDialog(actionEndDialog_, new ActionEndDialog(title, detail, view_ ? view_->window() : nullptr));
    actionEndDialog_->runModal();
}

void DiskManagerPage::OpenButtonAction()
{
    const VolumeRecord *volume = selectVolume();
    if (volume && !volume->volumeMountPoint.empty())
        deps_.workspace->openPath(volume->volumeMountPoint);
}

void DiskManagerPage::mountButtonAction()
{
    const VolumeRecord *volume = selectVolume();
    if (!volume)
        return;
    runVolumeAction(VolumeCommands::mount(*volume), tr("The volume could not be mounted or unmounted."));
}

void DiskManagerPage::ejectButtonAction()
{
    const VolumeRecord *volume = selectVolume();
    if (!volume)
        return;
    runVolumeAction(VolumeCommands::eject(*volume), tr("The volume could not be ejected."));
}

void DiskManagerPage::showRenameWindow()
{
    const VolumeRecord *volume = selectVolume();
    if (!volume)
        return;
    renameVolume_ = *volume;
    replaceDialog(renameDialog_, new RenameDialog(view_->window()));
    renameDialog_->setDelegate(this);
    renameDialog_->inputName()->setText(renameVolume_.volumeName);
    renameDialog_->runModal();
}

void DiskManagerPage::makeSureToChangeName(const QString &name)
{
    const VolumeCommands::Plan plan = VolumeCommands::rename(renameVolume_, name);
    if (plan.isEmpty())
        return;
    const QString given = plan.runs.front().back();
    bool inBytes = false;
    const int limit = VolumeCommands::nameLimit(renameVolume_.diskType, &inBytes);
    // Upper case is no cut: a FAT32 name of the same length is what the user typed.
    const bool cut = given.size() < name.size();
    const QString fileSystem = renameVolume_.diskType;
    runPlan(plan, [this, given, cut, limit, inBytes, fileSystem](bool ok, const QString &failure) {
        if (!ok)
            showEndNotice(tr("The volume could not be renamed."), failure);
        else if (cut)
            showEndNotice(tr("The name was shortened."),
                          (inBytes
                               ? tr("A %1 volume's name holds at most %2 bytes, so the volume is now named '%3'.")
                               : tr("A %1 volume's name holds at most %2 characters, so the volume is now named '%3'."))
                              .arg(fileSystem)
                              .arg(limit)
                              .arg(given));
        emit actionEnded(ok);
        getallVolumes();
    });
}

void DiskManagerPage::formatButtonAction()
{
    const VolumeRecord *volume = selectVolume();
    if (!volume)
        return;
    formatVolume_ = *volume;
    replaceDialog(formatDialog_, new FormatDialog(deps_.clock, deps_.systemVersion, view_->window()));
    formatDialog_->setDelegate(this);
    formatDialog_->setName(formatVolume_.volumeName, formatVolume_.diskType);
    formatDialog_->runModal();
}

void DiskManagerPage::makeSureToFormatSelectVolumeWithName(const QString &name, const QString &type)
{
    const QString shown = formatVolume_.volumeName;
    runPlan(VolumeCommands::erase(formatVolume_, name, type), [this, shown](bool ok, const QString &failure) {
        if (formatDialog_)
            formatDialog_->finishFormat();
        begin_ = false;
        getallVolumes();
        deps_.clock->after(endNoticeMilliseconds, this, [this, ok, shown, failure] {
            if (ok)
                showEndNotice(tr("Format completed."), tr("'%1' has been formatted.").arg(shown));
            else
                showEndNotice(tr("The volume could not be formatted."), failure);
            emit actionEnded(ok);
        });
    });
}

// --- First Aid ---

bool DiskManagerPage::isFirstAidRunning() const
{
    return firstAid_ != nullptr;
}

void DiskManagerPage::firstAidButtonAction()
{
    const VolumeRecord *volume = selectVolume();
    if (!volume || isFirstAidRunning())
        return;
    aidVolume_ = *volume;
    replaceDialog(firstAidDialog_, new FirstAidDialog(view_->window()));
    firstAidDialog_->setDelegate(this);
    firstAidDialog_->changeAidDiskName(aidVolume_.volumeName);
    firstAidDialog_->runModal();
}

void DiskManagerPage::checkDiskAction()
{
    // After the question's own session has ended.
    platform::Dispatch::mainAsync([this] { startFirstAid(false); }, QPointer(this));
}

void DiskManagerPage::repairDiskAction()
{
    platform::Dispatch::mainAsync([this] { startFirstAid(true); }, QPointer(this));
}

void DiskManagerPage::startFirstAid(bool repair, bool unmountFirst)
{
    if (isFirstAidRunning())
        return;
    firstAid_ = new FirstAidRun(this);
    replaceDialog(firstAidOutput_, new FirstAidOutputDialog(aidVolume_.volumeName, view_->window()));
    firstAidOutput_->setDelegate(this);
    QPointer<FirstAidOutputDialog> window = firstAidOutput_.get();
    FirstAidRun *run = firstAid_;
    connect(run, &FirstAidRun::output, this, [window](const QString &text, int chunks) {
        if (window) {
            window->changeShowOutPut(text);
            window->setProgressValue(float(chunks));
        }
    });
    connect(run, &FirstAidRun::needsUnmount, this, [window] {
        if (window)
            window->offerUnmount();
    });
    connect(run, &FirstAidRun::finished, this, [this, window, run](bool ok, const QString &failure) {
        if (window) {
            if (!ok)
                window->showFailure(failure);
            window->setProgressValue(FirstAidOutputDialog::endMarker);
        }
        if (firstAid_ == run)
            firstAid_ = nullptr;
        run->deleteLater();
        emit actionEnded(ok);
    });
    const QStringList arguments = VolumeCommands::check(aidVolume_, repair, unmountFirst);
    deps_.clock->after(firstAidDelayMilliseconds, run, [this, run, arguments] {
        if (firstAid_ != run)
            return; // its window was closed first
        if (!run->start(arguments))
            emit run->finished(false, tr("The disk utility could not be started."));
    });
    firstAidOutput_->runModal();
}

void DiskManagerPage::closeShowAidWindow()
{
    getallVolumes();
}

void DiskManagerPage::unmountAndVerifyAction()
{
    // After the output window's own session has ended.
    platform::Dispatch::mainAsync([this] { startFirstAid(false, true); }, QPointer(this));
}

void DiskManagerPage::showAidWindowClosed()
{
    // Closing the window ends the check: nothing goes on unseen.
    if (!firstAid_)
        return;
    if (firstAid_->isRunning())
        firstAid_->stop();
    else
        emit firstAid_->finished(false, tr("First Aid was stopped."));
}
