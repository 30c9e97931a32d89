#pragma once

#include "disks/DiskManagerDeps.h"
#include "disks/VolumeCommands.h"
#include "disks/VolumeRecord.h"
#include "platform/PathError.h"
#include "platform/Run.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class FirstAidRun;
class MountWatcher;

// What the Disk Manager's page decides, without a widget: the volumes in two sections,
// "Internal" and "External", rebuilt from the disk utility when asked, on every mount and
// unmount and after the page's own actions; the selected row; which actions it offers; and
// the volume each action works on. Every action works on the volume captured when the user
// asked for it; a refresh meanwhile never retargets it. Lists are read on the global queue
// and swapped in on the main thread; a refresh asked for while one runs, or within two
// seconds of the last start, is made once afterwards.
class DiskManagerPageModel : public QObject {
    Q_OBJECT
public:
    // Refreshes start at most this often.
    static constexpr int refreshHoldMilliseconds = 2000;
    // The end notice follows a format after this pause.
    static constexpr int endNoticeMilliseconds = 1000;
    // First Aid starts this long after its window is up.
    static constexpr int firstAidDelayMilliseconds = 1000;

    // The actions of a volume row, in the order its buttons and menu show them.
    enum Action { Rename, Format, Eject, Open, Mount, FirstAid, ActionCount };

    explicit DiskManagerPageModel(DiskManagerDeps deps = {}, QObject *parent = nullptr);
    ~DiskManagerPageModel() override;

    const DiskManagerDeps &deps() const { return deps_; }

    // --- The list ---
    // Asks for a refresh (main thread).
    void refresh();
    bool isRefreshing() const { return refreshing_; }
    const std::vector<VolumeRecord> &volumes() const { return volumes_; }
    // The rows: the "Internal" header, the fixed volumes, the "External" header, the
    // ejectable ones; none while no volume is known.
    int rowCount() const;
    bool isHeaderRow(int row) const;
    // "Internal" or "External" for a header row.
    QString headerTitle(int row) const;
    // The volume of a row, or null for a header.
    const VolumeRecord *volumeAtRow(int row) const;
    int internalCount() const { return internalCount_; }
    // What the table says while it has no row.
    QString emptyText() const;

    // --- Selection ---
    int selectedRow() const { return selectedRow_; }
    const VolumeRecord *selectedVolume() const { return volumeAtRow(selectedRow_); }
    // A volume row becomes the selected one; a header is refused.
    bool select(int row);

    // The row's icon: "ic_disk_out" ejectable, "ic_disk_os" the root, else "ic_disk".
    static QString iconName(const VolumeRecord &volume);
    // Whether each action may be used on a volume, by Action.
    static std::vector<bool> actionStates(const VolumeRecord &volume);
    // The same for the selected volume now: no First Aid while one runs.
    std::vector<bool> selectedActionStates() const;

    // --- Actions on the selected volume ---
    void open();
    // Unmounts a mounted volume, mounts any other.
    void mountOrUnmount();
    void eject();
    // The dialogs: each captures the selected volume and returns it, or null when there is
    // none (First Aid: or while one runs). The answer then works on that volume.
    const VolumeRecord *askRename();
    void rename(const QString &typedName);
    const VolumeRecord *askFormat();
    void format(const QString &typedName, const QString &type);
    const VolumeRecord *askFirstAid();
    // Verify or repair the captured volume after the pause; returns it, or null while one
    // runs.
    const VolumeRecord *startFirstAid(bool repair, bool unmountFirst = false);
    // Its window was closed: the check ends, nothing goes on unseen.
    void stopFirstAid();
    bool isFirstAidRunning() const { return firstAid_ != nullptr; }

signals:
    // A refresh's list is in; the selection was kept where the volume still is.
    void volumesReloaded();
    // A notice to show the user.
    void notice(const QString &title, const QString &detail);
    // The erase has ended; its notice follows after the pause.
    void formatEnded();
    // An action on a volume has ended; `ok` tells whether the utility did it.
    void actionEnded(bool ok);
    // First Aid: a piece of output and the number of reads so far; the volume can be checked
    // only unmounted; the utility has ended.
    void firstAidOutput(const QString &text, int chunks);
    void firstAidNeedsUnmount();
    void firstAidFinished(bool ok, const QString &failure);

private:
    void startRefresh();
    void holdPassed();
    void refreshEnded(std::optional<std::vector<VolumeRecord>> volumes);
    void rebuildRows(const std::optional<VolumeRecord> &keep);
    // Copies the selected volume into `slot` for an action; null when none is selected.
    const VolumeRecord *captureSelected(VolumeRecord &slot) const;
    // Runs the plan's utility runs on the global queue, then `done` on the main thread with
    // the first run's failure, if any. Plans run one after another, in the order asked for.
    void runPlan(const VolumeCommands::Plan &plan, std::function<void(const platform::PathError &failure)> done);
    void startNextAction();
    // Runs the plan, if any; a failure gives a notice titled `failureTitle`; then a refresh.
    void runVolumeAction(const VolumeCommands::Plan &plan, const QString &failureTitle);

    DiskManagerDeps deps_;
    MountWatcher *watcher_ = nullptr;
    std::vector<VolumeRecord> volumes_;
    // Row -> volume index; -1 for the two headers.
    std::vector<int> rows_;
    int internalCount_ = 0;
    int selectedRow_ = -1;
    bool refreshing_ = false;
    bool held_ = false; // a refresh started less than two seconds ago
    bool refreshPending_ = false;
    platform::RunSlot refreshes_;
    struct WaitingAction {
        VolumeCommands::Plan plan;
        std::function<void(const platform::PathError &failure)> done;
    };
    std::deque<WaitingAction> waitingActions_;
    bool acting_ = false; // an action's plan is running
    platform::RunSlot actions_;

    // The volume each dialog was opened for.
    VolumeRecord renameVolume_;
    VolumeRecord formatVolume_;
    VolumeRecord aidVolume_;
    FirstAidRun *firstAid_ = nullptr;
};
