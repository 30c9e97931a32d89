/*
 * Declares the review page, which is delegate to three kit parts: the outline view for right
 * clicks, the delete confirmation window for the confirmed delete, and the box cell for a box
 * clicked. These three overrides are its entry points besides the constructor and view. The
 * private show methods answer the model's signals, and the build methods run once, in the
 * constructor.
 */
#pragma once

#include "duplicates/TreeNode.h"

#include "kit/CheckButtonCell.h"
#include "kit/DeleteConfirmWindow.h"
#include "kit/NewOutlineView.h"

#include <QObject>
#include <QPointer>

class DuplicateOutlineModel;
class DuplicatePageModel;
class PlainImageButton;
class QButtonGroup;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
class TextImageButton;

// The Duplicate Cleaner's review page: the outline of the groups found, with their boxes,
// the type segments, sorting, Open / Reveal on a copy, and Delete.
class DuplicateReviewPage : public QObject,
                            public NewOutlineViewDelegate,
                            public DeleteConfirmWindowDelegate,
                            public CheckButtonCellDelegate {
public:
    DuplicateReviewPage(QWidget *toolArea, DuplicatePageModel &model);

    QWidget *view() const { return view_; }

    // Called by the box cell. The index is mapped to its tree node and passed to the model.
    void clickButtonAction(CheckButtonCell *cell, const QModelIndex &index) override;
    void listRightMouseDown(QMouseEvent *event) override;
    void deleteFileButtonAction() override;

private:
    void buildHeader();
    void buildOutline();
    void buildFooter();
    void connectModel();
    void showTree();
    void showPhase();
    void showTicks();
    void showTitle();
    void showSort();
    void showDeleting();
    void showDeletingCopy(const std::string &path);
    void columnClicked(int column);
    void askTickEveryCopy(const TreeNodePtr &copy);
    void confirmDelete();

    // Read in every handler, so the model has to outlive the page.
    DuplicatePageModel &model_;
    QWidget *view_;
    PlainImageButton *backButton_ = nullptr;
    QLabel *title_ = nullptr;
    QWidget *deletingView_ = nullptr;
    QLabel *deletingPath_ = nullptr;
    QLabel *deletingImage_ = nullptr;
    // The number of the next loading frame, kept from 1 through 12.
    int deletingFrame_ = 1;
    QButtonGroup *segments_ = nullptr;
    NewOutlineView *outline_ = nullptr;
    DuplicateOutlineModel *rows_ = nullptr;
    QToolButton *selectAll_ = nullptr;
    QWidget *footer_ = nullptr;
    TextImageButton *deleteButton_ = nullptr;
    // Becomes null by itself when the menu deletes itself on closing.
    QPointer<QMenu> menu_;
};
