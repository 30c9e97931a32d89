#pragma once

#include "kit/CheckButtonCell.h"
#include "kit/DeleteConfirmWindow.h"
#include "largefiles/DeletionProgressWindow.h"

#include <QObject>
#include <QPointer>

class BarProgressView;
class FileTreeModel;
class LargeFilesPageModel;
class NewOutlineView;
class PanelBackdrop;
class PlainImageButton;
class QLabel;
class QPushButton;
class TextImageButton;

// The Large File Cleaner's list page: the chosen folder's entries largest first while the
// scan runs, with its progress, pause and stop, then the ticks, the selection line and
// Delete. It shows what the page model decides and passes the user's actions on.
class LargeFilesListPage : public QObject,
                           public DeletionProgressWindowDelegate,
                           public DeleteConfirmWindowDelegate,
                           public CheckButtonCellDelegate {
    Q_OBJECT
public:
    LargeFilesListPage(QWidget *toolArea, LargeFilesPageModel &model);

    QWidget *view() const { return view_; }

    void stopRemove() override;
    void removeEnd() override;
    void deleteFileButtonAction() override;
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;

private:
    void buildProgressArea(const QRect &bottom);
    void buildSelectionArea(const QRect &bottom);
    void reloadList();
    void restoreExpansion();
    void showScan();
    void showProgress();
    void showTicks();
    void askToDelete();
    void openProgressWindow();
    void rowClicked(const QModelIndex &index);
    void rowExpanded(const QModelIndex &index);
    void rowCollapsed(const QModelIndex &index);
    void clearHighlight();

    LargeFilesPageModel &model_;
    QWidget *view_;
    QLabel *folderLabel_ = nullptr;
    NewOutlineView *outlineView_ = nullptr;
    FileTreeModel *rows_ = nullptr;
    QPushButton *headerBox_ = nullptr;
    PanelBackdrop *progressArea_ = nullptr;
    BarProgressView *progressBar_ = nullptr;
    QLabel *progressLabel_ = nullptr;
    PlainImageButton *pauseButton_ = nullptr;
    PanelBackdrop *selectionArea_ = nullptr;
    QLabel *selectionLabel_ = nullptr;
    TextImageButton *deleteButton_ = nullptr;
    QPointer<DeletionProgressWindow> progressWindow_;
    bool restoring_ = false;
    bool expanding_ = false;
};
