#pragma once

#include "disks/DiskManagerDeps.h"
#include "disks/DiskManagerPageModel.h"
#include "disks/FirstAidDialog.h"
#include "disks/FirstAidOutputDialog.h"
#include "disks/FormatDialog.h"
#include "disks/RenameDialog.h"
#include "disks/VolumeRecord.h"
#include "disks/VolumeTableView.h"
#include "kit/ToolController.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <memory>

class RepairDiskCell;
class ActionEndDialog;

// Tool 4, Disk Manager: the page over a DiskManagerPageModel. It shows the model's rows in
// the volume table (the selected row grows and offers Rename, Format, Eject, Open, Mount and
// First Aid, as buttons and in a right-click menu), opens the dialogs and passes their
// answers on to the model.
class DiskManagerPage : public QObject,
                        public ToolController,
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

    explicit DiskManagerPage(DiskManagerDeps deps = {}, QObject *parent = nullptr);
    ~DiskManagerPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }
    DiskManagerPageModel &model() { return model_; }
    const DiskManagerPageModel &model() const { return model_; }

    // Table.
    int numberOfRowsInTableView() const override;
    QWidget *viewForRow(int row) override;
    int heightOfRow(int row) const override;
    bool shouldSelectRow(int row) override;
    // A right click on a volume row selects it and offers the row's actions in a menu.
    void listRightMouseDown(int row, const QPoint &globalPos) override;

    // Dialogs.
    void confirmRename(const QString &name) override;
    void makeSureToFormatSelectVolumeWithName(const QString &name, const QString &type) override;
    void checkDiskAction() override;
    void repairDiskAction() override;
    void completeChosen() override;
    void outputWindowClosed() override;
    void unmountAndVerifyAction() override;

private:
    void buildView();
    void showVolumes();
    void fillVolumeRow(RepairDiskCell *view, const VolumeRecord &volume, bool selected);
    void showNotice(const QString &title, const QString &detail);
    void showRenameDialog();
    void showFormatDialog();
    void showFirstAidDialog();
    void startFirstAid(bool repair, bool unmountFirst = false);
    // Runs one of the model's actions, by DiskManagerPageModel::Action.
    void act(int action);

    DiskManagerPageModel model_;
    QPointer<QWidget> view_;
    VolumeTableView *table_ = nullptr;

    std::unique_ptr<RenameDialog> renameDialog_;
    std::unique_ptr<FormatDialog> formatDialog_;
    std::unique_ptr<ActionEndDialog> noticeDialog_;
    std::unique_ptr<FirstAidDialog> firstAidDialog_;
    std::unique_ptr<FirstAidOutputDialog> firstAidOutput_;
    QPointer<QMenu> volumeMenu_;
};
