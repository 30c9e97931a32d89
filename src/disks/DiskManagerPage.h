#pragma once

#include "disks/DiskManagerDeps.h"
#include "disks/FirstAidDialog.h"
#include "disks/FirstAidOutputDialog.h"
#include "disks/FormatDialog.h"
#include "disks/RenameDialog.h"
#include "disks/VolumeCommands.h"
#include "disks/VolumeRecord.h"
#include "disks/VolumeTableView.h"
#include "kit/ToolPage.h"
#include "platform/Run.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FirstAidRun;
class RepairDiskCell;
class ActionEndDialog;
class MountWatcher;

// Tool 4, Disk Manager: the disks and volumes in two sections, "Internal" and "External",
// rebuilt from the disk utility at start-up, on every mount and unmount and after the page's
// own actions. The selected row grows and offers Rename, Format, Eject, Open, Mount and
// First Aid. Every action works on the volume captured when the user asked for it; a
// refresh meanwhile never retargets it. Lists are read on the global queue and swapped in on
// the main thread; a refresh asked for while one runs, or within two seconds of the last
// start, is made once afterwards.
class DiskManagerPage : public QObject,
                        public ToolPage,
                        public VolumeTableDataSource,
                        public VolumeTableMenuDelegate,
                        public RenameDialogDelegate,
                        public FormatDialogDelegate,
                        public FirstAidDialogDelegate,
                        public FirstAidOutputDialogDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 4;
    static constexpr int rowHeight = 44;
    static constexpr int selectedRowHeight = 88;
    // Refreshes start at most this often.
    static constexpr int refreshHoldMilliseconds = 2000;
    // The end notice follows a format after this pause.
    static constexpr int endNoticeMilliseconds = 1000;
    // First Aid starts this long after its window is up.
    static constexpr int firstAidDelayMilliseconds = 1000;

    // `mountInfoPath` is the file the mount watcher listens to.
    explicit DiskManagerPage(DiskManagerDeps deps = {}, QObject *parent = nullptr);
    ~DiskManagerPage() override;

    QWidget *getView() override { return view_; }
    int getViewID() const override { return viewID; }

    // Asks for a refresh (main thread).
    void getallVolumes();
    void changeBeginValue();

    const std::vector<VolumeRecord> &allVolumeArr() const { return allVolumeArr_; }
    int inDiskCout() const { return inDiskCout_; }
    int selectIndex() const { return selectIndex_; }
    // The record of the selected row, if any.
    const VolumeRecord *selectVolume() const;
    bool isScanV() const { return isScanV_; }
    VolumeTableView *parTableView() const { return parTableView_; }
    MountWatcher *watchMu() const { return watchMu_; }
    bool isFirstAidRunning() const;

    // Table.
    int numberOfRowsInTableView() const override;
    QWidget *viewForRow(int row) override;
    int heightOfRow(int row) const override;
    bool shouldSelectRow(int row) override;
    bool isHeaderRow(int row) const;
    // A right click on a volume row selects it and offers the row's actions in a menu.
    void listRightMouseDown(int row, const QPoint &globalPos) override;
    QMenu *volumeMenu() const { return volumeMenu_; }
    // The volume of a row, or null for a header.
    const VolumeRecord *volumeAtRow(int row) const;

    // The row's icon: "ic_disk_out" ejectable, "ic_disk_os" the root, else "ic_disk".
    static QString iconName(const VolumeRecord &volume);
    // Whether each button of the selected row is enabled, by RepairDiskCell::Button.
    static std::vector<bool> buttonStates(const VolumeRecord &volume);

    // Actions of the selected row.
    void OpenButtonAction();
    void mountButtonAction();
    void ejectButtonAction();
    void showRenameWindow();
    void formatButtonAction();
    void firstAidButtonAction();

    // Dialogs.
    void makeSureToChangeName(const QString &name) override;
    void makeSureToFormatSelectVolumeWithName(const QString &name, const QString &type) override;
    void checkDiskAction() override;
    void repairDiskAction() override;
    void closeShowAidWindow() override;
    void showAidWindowClosed() override;
    void unmountAndVerifyAction() override;

    RenameDialog *renameDialog() const { return renameDialog_.get(); }
    FormatDialog *formatDialog() const { return formatDialog_.get(); }
    ActionEndDialog *actionEndDialog() const { return actionEndDialog_.get(); }
    FirstAidDialog *firstAidDialog() const { return firstAidDialog_.get(); }
    FirstAidOutputDialog *firstAidOutput() const { return firstAidOutput_.get(); }

signals:
    // A refresh's list is in the table.
    void volumesReloaded();
    // An action on a volume has ended; `ok` tells whether the utility did it.
    void actionEnded(bool ok);

private:
    void loadDiskViewController();
    void startRefresh();
    void refreshEnded(const platform::Run &run, std::optional<std::vector<VolumeRecord>> volumes);
    void rebuildRows(const std::optional<VolumeRecord> &keep);
    void fillVolumeRow(RepairDiskCell *view, const VolumeRecord &volume, bool selected);
    // Runs the plan's utility runs on the global queue, then `done` on the main thread.
    void runPlan(const VolumeCommands::Plan &plan, std::function<void(bool ok, const QString &failure)> done);
    // Runs the plan, if any; a failure shows a notice titled `failureTitle`; then a refresh.
    void runVolumeAction(const VolumeCommands::Plan &plan, const QString &failureTitle);
    void showEndNotice(const QString &title, const QString &detail);
    void startFirstAid(bool repair, bool unmountFirst = false);
    // Whether each action of the selected volume may be used now.
    std::vector<bool> selectedButtonStates(const VolumeRecord &volume) const;

    DiskManagerDeps deps_;
    QPointer<QWidget> view_;
    VolumeTableView *parTableView_ = nullptr;
    MountWatcher *watchMu_ = nullptr;
    std::vector<VolumeRecord> allVolumeArr_;
    // Row -> volume index; -1 for the two headers.
    std::vector<int> rows_;
    int inDiskCout_ = 0;
    int selectIndex_ = -1;
    bool isScanV_ = false;
    bool begin_ = false; // a refresh started less than two seconds ago
    bool refreshPending_ = false;
    platform::RunSlot refreshes_;

    std::unique_ptr<RenameDialog> renameDialog_;
    std::unique_ptr<FormatDialog> formatDialog_;
    std::unique_ptr<ActionEndDialog> actionEndDialog_;
    std::unique_ptr<FirstAidDialog> firstAidDialog_;
    std::unique_ptr<FirstAidOutputDialog> firstAidOutput_;
    // The volume each dialog was opened for.
    VolumeRecord renameVolume_;
    VolumeRecord formatVolume_;
    VolumeRecord aidVolume_;
    FirstAidRun *firstAid_ = nullptr;
    QPointer<QMenu> volumeMenu_;
};
