/*
 * Declares the Junk Cleaner page: a QObject that owns JunkPageModel and the page's widget tree,
 * serves as tool 0 through ToolController, and takes the clicks of category rows and file-list
 * check cells as their delegate. Its dependencies default to the platform's services, so a test
 * can pass its own.
 */
#pragma once

#include "junk/JunkCategoryRowDelegate.h"
#include "junk/JunkCleanerDeps.h"
#include "junk/JunkPageModel.h"
#include "kit/CheckButtonCell.h"
#include "kit/ToolController.h"

#include <QObject>
#include <QPointer>

#include <vector>

class CustomTableView;
class JunkFileListModel;
class JunkCategoryRow;
class QLabel;
class ProgressCreep;
class BarProgressView;
class TextImageButton;
class PlainImageButton;
class PanelBackdrop;

// The Junk Cleaner (tool 0): shows its model's panels (start, scanning, the six categories
// for review, one category's file list) and passes the user's clicks on to it. Widgets that
// tests look at carry an object name.
class JunkCleanerPage : public QObject,
                        public ToolController,
                        public JunkCategoryRowDelegate,
                        public CheckButtonCellDelegate {
    Q_OBJECT
public:
    // Each JunkCleanerDeps member has a default, so {} gives the platform's services.
    explicit JunkCleanerPage(JunkCleanerDeps deps = {}, QObject *parent = nullptr);
    ~JunkCleanerPage() override;

    QWidget *pageWidget() override { return view_; }
    int toolId() const override { return 0; }
    // Leaving the page is refused only while the model is cleaning.
    bool canLeave() const override { return !model_.cleaning(); }

    // Gives direct access to the model, whose signals drive every show method below.
    JunkPageModel &model() { return model_; }

    // JunkCategoryRowDelegate
    void checkBoxButtonAction(int index) override;
    void detailButtonAction(int index) override;
    // CheckButtonCellDelegate
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;

private:
    void loadFastCleanViewController(std::shared_ptr<platform::Clock> clock);
    void buildView();
    void tableViewTitleCheckBox();

    void beginScanFile();
    void showPanel();
    void showProgress();
    void showScanPath();
    void showReview();
    void addRows(const std::vector<JunkPageModel::Row> &rows);
    void showFiles();
    void alertNotRemoved(const QString &title, const QString &detail);

    JunkPageModel model_;
    // A guarded pointer that reads null once the widget has been deleted, so the destructor cannot
    // free it twice.
    QPointer<QWidget> view_;
    QWidget *mainView_ = nullptr;
    PanelBackdrop *scanView_ = nullptr;
    QLabel *pathLabel_ = nullptr;
    QWidget *detailView_ = nullptr;
    QLabel *totalSizeLabel_ = nullptr;
    QLabel *completedLabel_ = nullptr;
    PlainImageButton *backHomeButton_ = nullptr;
    QWidget *subDetailView_ = nullptr;
    PlainImageButton *backToDetailButton_ = nullptr;
    QLabel *subDetailTitleLabel_ = nullptr;
    QLabel *selectFileLabel_ = nullptr;
    CustomTableView *subDetailTableView_ = nullptr;
    JunkFileListModel *fileListModel_ = nullptr;
    // Never shown; it is kept only for its font.
    QLabel *normalLable_ = nullptr;
    TextImageButton *scanBut_ = nullptr;
    TextImageButton *cleanBut_ = nullptr;
    TextImageButton *stopBut_ = nullptr;
    BarProgressView *progressView_ = nullptr;
    ProgressCreep *scanCreep_ = nullptr;
    PlainImageButton *selectAllButton_ = nullptr;
    // One row per category of the last review, in tag order; they are replaced when a later review
    // brings a different count.
    std::vector<JunkCategoryRow *> rows_;
};
