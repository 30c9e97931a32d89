#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"
#include "platform/Run.h"
#include "uninstaller/RelatedFilesCleanDelegate.h"
#include "uninstaller/UninstallLists.h"
#include "uninstaller/UninstallerDeps.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace platform {
class PackageDatabase;
}

class NameClaims;
class RelatedFilesWindow;
class ListTableView;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class TextImageButton;
class UninstallTableModel;
class PlainImageButton;

// Tool 1, the Uninstaller: lists the installed applications, widgets and plug-ins one type at
// a time, searched, sorted and ticked, each row sized when it is first shown; uninstalls the
// ticked rows, or one row by its own button, through the related-files window.
class UninstallerPage : public QObject,
                        public ToolController,
                        public CheckButtonCellDelegate,
                        public RelatedFilesCleanDelegate {
    Q_OBJECT
public:
    static constexpr int viewID = 1;
    static constexpr int rowHeight = 50;

    explicit UninstallerPage(UninstallerDeps deps = {}, QObject *parent = nullptr);
    ~UninstallerPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return viewID; }

    const UninstallLists &lists() const { return lists_; }
    bool isScan() const { return isScan_; }
    ListTableView *listViewTabel() const { return listViewTabel_; }
    UninstallTableModel *model() const { return model_; }
    TextImageButton *uninstallButton() const { return uninstallButton_; }
    PlainImageButton *refButton() const { return refButton_; }
    QButtonGroup *typeSegment() const { return typeSegment_; }
    QLineEdit *searchBar() const { return searchBar_; }
    QLabel *selectCountLabel() const { return selectCountLabel_; }
    QPushButton *selectAllBut() const { return selectAllBut_; }
    QString selectAllImage() const { return selectAllImage_; }
    RelatedFilesWindow *relatedFilesWindow() const { return relatedFilesWinController_.get(); }

    // Lists every type afresh on the global queue.
    void listAllTypes();
    // Lists the shown type afresh.
    void refButtonAction();
    void segmentClickAction(int type);
    void controlTextDidChange(const QString &text);
    void selectAllButtonAction();
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;
    void didClickTableColumn(int column);
    void uninstallAppButtonAction();
    void oneAppRemove(int row);
    void completeCleanRelatedFiles() override;
    void changeSelectAllButtonState();

signals:
    // A listing ended and its rows are in the lists.
    void listingFinished();
    // The related-files window was made and is about to run.
    void relatedFilesReady();

private:
    void loadUninstallViewController();
    void buildView();
    void listTypes(std::vector<int> types);
    void finishListing(std::vector<AppItem> widgets, std::vector<AppItem> plugins, bool widgetsListed,
                       bool pluginsListed);
    void sizeItem(const AppItem &item);
    void searchRelatedFiles(std::vector<AppItem> applications);
    void showRelatedFiles(std::vector<std::vector<AppItem>> groups);
    void setSelectAllImage(const QString &name);
    void updateHeaderTitle();
    void setControlsEnabled(bool enabled);

    QPointer<QWidget> view_;
    PlainImageButton *refButton_ = nullptr;
    TextImageButton *uninstallButton_ = nullptr;
    QButtonGroup *typeSegment_ = nullptr;
    QLabel *selectCountLabel_ = nullptr;
    ListTableView *listViewTabel_ = nullptr;
    UninstallTableModel *model_ = nullptr;
    QLineEdit *searchBar_ = nullptr;
    QPushButton *selectAllBut_ = nullptr;
    QString selectAllImage_;

    UninstallLists lists_;
    platform::RunSlot listing_;
    platform::RunSlot search_;
    UninstallerDeps deps_;
    bool isScan_ = false;
    int aTableColumn_ = -1;
    // The package database of the last listing of applications.
    std::shared_ptr<const platform::PackageDatabase> packages_;
    std::shared_ptr<const NameClaims> claims_;
    // The applications of the running uninstall.
    std::vector<AppItem> uninstalling_;
    std::unique_ptr<RelatedFilesWindow> relatedFilesWinController_;
};
