/*
 * Builds the review page in four steps (header, outline, footer, model connections) and then shows
 * the title. The user's actions go straight to the model. The model's signals come back to refresh
 * the rows, the ticks, the title, the sort indicator and the deletion display. Reorders and
 * removals of rows are bracketed: the model's about-to signals reach the row model's begin calls
 * directly, and the matching end comes from showSort or from rowRemoved. Questions and failures
 * open as sheets or a modal window over the page's window.
 */
#include "duplicates/DuplicateReviewPage.h"

#include "duplicates/CopyNameCell.h"
#include "duplicates/DuplicateOutlineModel.h"
#include "duplicates/DuplicatePageModel.h"
#include "duplicates/DuplicatePageStyle.h"

#include "kit/AlertWindow.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolController.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "platform/DisplayPath.h"
#include "platform/FontName.h"
#include "shared/FontSettings.h"
#include "shared/RemovalFailures.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

using SortKey = DuplicatePageModel::SortKey;

// Only the name, size and date columns sort. A click on any other column, such as the box or count
// column, gives None.
SortKey sortKeyOf(int column)
{
    switch (column) {
    case DuplicateOutlineModel::NameColumn:
        return SortKey::Name;
    case DuplicateOutlineModel::FileSize:
        return SortKey::Size;
    case DuplicateOutlineModel::ModifyDate:
        return SortKey::Date;
    default:
        return SortKey::None;
    }
}

// This is the reverse of sortKeyOf for the three sorting keys. Any other key falls to the date
// column, so showSort calls it only when the key is not None.
int columnOf(SortKey key)
{
    return key == SortKey::Name   ? DuplicateOutlineModel::NameColumn
           : key == SortKey::Size ? DuplicateOutlineModel::FileSize
                                  : DuplicateOutlineModel::ModifyDate;
}

} // namespace

DuplicateReviewPage::DuplicateReviewPage(QWidget *toolArea, DuplicatePageModel &model)
    : model_(model), view_(ToolPanel::make(toolArea))
{
    setParent(view_);
    buildHeader();
    buildOutline();
    buildFooter();
    connectModel();
    // Shown once at the end so the title carries the path before any pathChanged arrives.
    showTitle();
}

void DuplicateReviewPage::buildHeader()
{
    backButton_ = new PlainImageButton(view_);
    backButton_->setObjectName("back");
    backButton_->setImageFromFileNormalName("btn_detail_back", "btn_detail_back_press", "btn_detail_back_hover",
                                            "btn_detail_back_disable");
    backButton_->move(20, 18);
    // showDeleting disables this button while a deletion runs.
    connect(backButton_, &QAbstractButton::clicked, &model_, &DuplicatePageModel::goBack);

    title_ = new QLabel(view_);
    title_->setObjectName("title");
    title_->setGeometry(260, 16, 460, 30);
    title_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // It sits over almost the same rectangle as the title: showDeleting shows one and hides the
    // other.
    deletingView_ = new QWidget(view_);
    deletingView_->setGeometry(260, 12, 460, 38);
    deletingImage_ = new QLabel(deletingView_);
    deletingImage_->setGeometry(0, 3, 32, 32);
    deletingImage_->setScaledContents(true);
    deletingPath_ =
        PlainLabel::make(deletingView_, 13, DuplicatePageStyle::greyText(), Qt::AlignLeft | Qt::AlignVCenter, "");
    deletingPath_->setGeometry(40, 0, 420, 38);
    deletingView_->hide();

    segments_ = new QButtonGroup(this);
    segments_->setExclusive(true);
    // Each button's id is its index here. idClicked passes that id to selectSegment, and showTree
    // checks the button whose id is the model's segment, so this order and the model's segment
    // numbers stay one list.
    static const char *const kSegments[] = {"All", "Documents", "Videos", "Music", "Archives", "Pictures", "Others"};
    for (int i = 0; i < DuplicateTypeTrees::kSegments; ++i) {
        auto *button = new QPushButton(kSegments[i], view_);
        button->setCheckable(true);
        button->setGeometry(20 + i * 100, 62, 100, 28);
        button->setStyleSheet("QPushButton { border: 1px solid #D5DCE6; background: white; color: #333; }"
                              "QPushButton:checked { background: #4EBB47; color: white; border-color: #4EBB47; }");
        segments_->addButton(button, i);
    }
    // Segment 0 starts checked, as the model's segment does.
    segments_->button(0)->setChecked(true);
    connect(segments_, &QButtonGroup::idClicked, &model_, &DuplicatePageModel::selectSegment);
}

void DuplicateReviewPage::buildOutline()
{
    outline_ = new NewOutlineView(view_);
    outline_->setObjectName("outline");
    outline_->setGeometry(20, 102, 700, 420);
    // With the page as delegate, right clicks on the outline arrive in listRightMouseDown.
    outline_->setADelegate(this);
    rows_ = new DuplicateOutlineModel(this);
    outline_->setModel(rows_);
    outline_->setTreePosition(DuplicateOutlineModel::NameColumn);
    outline_->setUniformRowHeights(true);
    outline_->setIconSize(QSize(30, 30));
    outline_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outline_->setTextElideMode(Qt::ElideMiddle);
    // The box cell is built with the clock from the model's deps, and with the page as its
    // delegate its clicks reach clickButtonAction.
    auto *boxes = new CheckButtonCell(model_.deps().clock, outline_);
    boxes->setDelegate(this);
    outline_->setItemDelegateForColumn(DuplicateOutlineModel::Checkbox, boxes);
    outline_->setItemDelegateForColumn(DuplicateOutlineModel::NameColumn, new CopyNameCell(outline_));
    QHeaderView *header = outline_->header();
    header->setStretchLastSection(false);
    // Only the name column stretches with the outline's width; the other columns keep the fixed
    // widths set below.
    header->setSectionResizeMode(DuplicateOutlineModel::NameColumn, QHeaderView::Stretch);
    header->resizeSection(DuplicateOutlineModel::Checkbox, 56);
    header->resizeSection(DuplicateOutlineModel::AllSelectNum, 72);
    header->resizeSection(DuplicateOutlineModel::FileSize, 88);
    header->resizeSection(DuplicateOutlineModel::ModifyDate, 170);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &DuplicateReviewPage::columnClicked);
    connect(outline_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { outline_->setRowNum(outline_->rowForIndex(index)); });

    // A child of the header, placed over the box column's title.
    selectAll_ = new QToolButton(header);
    selectAll_->setObjectName("selectAll");
    selectAll_->setGeometry(24, 5, 16, 16);
    selectAll_->setCheckable(true);
    selectAll_->setAutoRaise(true);
    selectAll_->setStyleSheet("QToolButton { border: none; background: transparent; }");
    selectAll_->setIconSize(QSize(16, 16));
    selectAll_->setIcon(platform::Bundle::image("checkbox-unsel"));
    // Only the new checked state is passed on. showTicks then resets the check and icon from the
    // model's header state, so a partly ticked tree still shows the half icon.
    connect(selectAll_, &QToolButton::clicked, this, [this] { model_.tickAll(selectAll_->isChecked()); });
}

void DuplicateReviewPage::buildFooter()
{
    footer_ = new QWidget(view_);
    footer_->setGeometry(0, 530, kToolPageWidth, 70);
    deleteButton_ = DuplicatePageStyle::button(footer_, "delete", "Delete", QRect(600, 18, 120, 32));
    // It stays off until showTicks finds something to delete.
    deleteButton_->setButtonEnabled(false);
    connect(deleteButton_, &QAbstractButton::clicked, this, &DuplicateReviewPage::confirmDelete);
}

void DuplicateReviewPage::connectModel()
{
    using M = DuplicatePageModel;
    connect(&model_, &M::treeChanged, this, &DuplicateReviewPage::showTree);
    connect(&model_, &M::phaseChanged, this, &DuplicateReviewPage::showPhase);
    connect(&model_, &M::ticksChanged, this, &DuplicateReviewPage::showTicks);
    connect(&model_, &M::pathChanged, this, &DuplicateReviewPage::showTitle);
    // The reorder opens here in the row model and is closed by endReorder in showSort.
    connect(&model_, &M::sortAboutToChange, rows_, &DuplicateOutlineModel::beginReorder);
    connect(&model_, &M::sortChanged, this, &DuplicateReviewPage::showSort);
    // Each removal opens and closes in the row model around the model's change to its tree.
    connect(&model_, &M::rowAboutToBeRemoved, rows_, &DuplicateOutlineModel::beginRemove);
    connect(&model_, &M::rowRemoved, rows_, &DuplicateOutlineModel::endRemove);
    connect(&model_, &M::askTickEveryCopy, this, &DuplicateReviewPage::askTickEveryCopy);
    connect(&model_, &M::deletingChanged, this, &DuplicateReviewPage::showDeleting);
    connect(&model_, &M::deletingCopy, this, &DuplicateReviewPage::showDeletingCopy);
    connect(&model_, &M::notRemoved, this, [this](const RemovalFailures &failures) {
        AlertWindow::openSheet(*model_.deps().modal, AlertWindow::Kind::Notice, failures.title(), failures.detail(),
                               view_->window(), this);
    });
}

void DuplicateReviewPage::showTree()
{
    // The button is checked here as well, so a segment the model chose itself also shows as
    // selected.
    rows_->setTree(model_.tree());
    segments_->button(model_.segment())->setChecked(true);
}

void DuplicateReviewPage::showPhase()
{
    switch (model_.phase()) {
    case DuplicatePageModel::Phase::Searching:
        outline_->hide();
        footer_->hide();
        break;
    case DuplicatePageModel::Phase::Found:
        // Only the first group is expanded when the results come in. The row count check keeps an
        // empty result from asking for an index that does not exist.
        if (rows_->rowCount() > 0)
            outline_->expand(rows_->index(0, 0));
        break;
    case DuplicatePageModel::Phase::Done:
        outline_->show();
        footer_->show();
        break;
    default:
        break;
    }
}

void DuplicateReviewPage::showTicks()
{
    const auto state = model_.headerState();
    // Any state other than Off counts as checked: Checked shows the full box, and every other
    // state the half box.
    selectAll_->setChecked(state != DuplicateSelection::HeaderState::Off);
    selectAll_->setIcon(platform::Bundle::image(state == DuplicateSelection::HeaderState::Off ? "checkbox-unsel"
                                                : state == DuplicateSelection::HeaderState::Checked
                                                    ? "checkbox-checked"
                                                    : "checkbox-halfchecked"));
    deleteButton_->setButtonEnabled(model_.canDelete());
    // The rows are reloaded and the viewport repainted because ticks change without the tree
    // changing. The title follows since it carries the ticked count.
    rows_->reload();
    outline_->viewport()->update();
    showTitle();
}

void DuplicateReviewPage::showTitle()
{
    // Until the counts are due, the title is the path as plain text, so no character in a folder
    // name is read as markup.
    if (!model_.showsCounts()) {
        title_->setTextFormat(Qt::PlainText);
        title_->setText(model_.pathTitle());
        title_->setToolTip(model_.pathTip());
        return;
    }
    const size_t ticked = model_.tickedCount();
    QFont bold = platform::fontWithName(FontSettings::boldName(), 14);
    bold.setBold(true);
    title_->setTextFormat(Qt::RichText);
    // Both the files part and the font family are escaped before they enter the rich text. For
    // example, with a files part of "40 files in Music" and 3 ticked, the title reads "40 files in
    // Music, selected 3 files in All." with the 3 in bold.
    title_->setText(
        QStringLiteral(
            "%1, selected <span style=\"font-family:'%2'; font-size:14px; font-weight:bold\">%3</span> %4 in All.")
            .arg(model_.filesPart().toHtmlEscaped(), bold.family().toHtmlEscaped(), QString::number(ticked),
                 ticked == 0 ? "file" : "files"));
    title_->setToolTip(model_.filesPart());
}

void DuplicateReviewPage::columnClicked(int column)
{
    model_.sortBy(sortKeyOf(column));
}

void DuplicateReviewPage::showSort()
{
    // This closes the reorder that sortAboutToChange opened. The indicator is hidden when the last
    // column clicked sorts nothing.
    rows_->endReorder();
    QHeaderView *header = outline_->header();
    const SortKey key = model_.sortKey();
    header->setSortIndicatorShown(key != SortKey::None);
    if (key != SortKey::None)
        header->setSortIndicator(columnOf(key), model_.sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DuplicateReviewPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    model_.clickBox(rows_->nodeAt(index));
}

void DuplicateReviewPage::askTickEveryCopy(const TreeNodePtr &copy)
{
    // The copy is held by the callback, and the model ticks it only when the user answers yes.
    AlertWindow::openSheet(*model_.deps().modal, AlertWindow::Kind::Question,
                           "Are you sure you want to delete all the duplicate files?", " ", view_->window(), this,
                           [this, copy](bool ok) {
                               if (ok)
                                   model_.confirmTickEveryCopy(copy);
                           });
}

void DuplicateReviewPage::listRightMouseDown(QMouseEvent *event)
{
    // The outline hears its mouse through its viewport: the position is already the rows' own.
    const QModelIndex index = outline_->indexAt(event->position().toPoint());
    // A click on empty space gives an invalid index and so a null node. menuPath gives no path for
    // that or for a group, and then no menu opens.
    const std::optional<std::string> path = model_.menuPath(index.isValid() ? rows_->nodeAt(index) : nullptr);
    if (!path)
        return;
    // The earlier menu deletes itself when it closes, which sets the guarded pointer to null. Only
    // a menu still open is deleted here.
    delete menu_;
    menu_ = new QMenu(outline_);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    // Each action holds its own copy of the path, so it does not depend on the local optional.
    menu_->addAction("Open", this, [this, path = *path] { model_.open(path); });
    menu_->addAction("Reveal in Folder", this, [this, path = *path] { model_.reveal(path); });
    menu_->popup(event->globalPosition().toPoint());
}

void DuplicateReviewPage::confirmDelete()
{
    // The window runs modally on the stack. Confirming calls back into deleteFileButtonAction
    // through the delegate.
    DeleteConfirmWindow window(view_->window());
    window.setDelegate(this);
    window.runModal();
}

void DuplicateReviewPage::deleteFileButtonAction()
{
    model_.deleteTicked();
}

void DuplicateReviewPage::showDeleting()
{
    const bool deleting = model_.isDeleting();
    // While deleting, canDelete is false, so Delete, Back and the title all go away together and
    // return when the deletion ends.
    deleteButton_->setButtonEnabled(model_.canDelete());
    backButton_->setEnabled(!deleting);
    title_->setVisible(!deleting);
    deletingView_->setVisible(deleting);
}

void DuplicateReviewPage::showDeletingCopy(const std::string &path)
{
    deletingPath_->setText(platform::displayPath(path));
    // Each copy reported shows the next of twelve loading frames: the counter cycles 1 to 12, for
    // example 12 % 12 + 1 gives 1 and 5 % 12 + 1 gives 6.
    deletingImage_->setPixmap(platform::Bundle::image(QStringLiteral("loading_%1.png").arg(deletingFrame_)));
    deletingFrame_ = deletingFrame_ % 12 + 1;
    deletingView_->update();
}
