#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"
#include "uninstaller/RelatedFilesCleanDelegate.h"
#include "uninstaller/UninstallerDeps.h"
#include "uninstaller/UninstallerPageModel.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class RelatedFilesWindow;
class ListTableView;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class TextImageButton;
class UninstallTableModel;
class PlainImageButton;

// Tool 1, the Uninstaller: shows its page model (the installed applications, widgets and
// plug-ins one type at a time, searched, sorted and ticked, each row sized when it is first
// drawn) and passes the user's clicks on; an uninstall goes through the related-files window.
// The first listing starts once the window has first been painted.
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
    UninstallerPageModel &model() { return *model_; }

    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;
    void completeCleanRelatedFiles() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadUninstallViewController();
    void buildView();
    void showState();
    void showCounts();
    void showSort(UninstallLists::SortColumn column, bool descending);
    void showRelatedFiles(const std::vector<std::vector<AppItem>> &groups);
    void typeClicked(int type);
    void rowUninstallClicked(int row);

    QPointer<QWidget> view_;
    UninstallerPageModel *model_ = nullptr;
    PlainImageButton *refButton_ = nullptr;
    TextImageButton *uninstallButton_ = nullptr;
    QButtonGroup *typeSegment_ = nullptr;
    QLabel *selectCountLabel_ = nullptr;
    ListTableView *listViewTabel_ = nullptr;
    UninstallTableModel *table_ = nullptr;
    QLineEdit *searchBar_ = nullptr;
    QPushButton *selectAllBut_ = nullptr;
    int sortIndicatorColumn_ = -1;
    bool busyCursor_ = false;
    std::unique_ptr<RelatedFilesWindow> relatedFilesWinController_;
};
