/*
 * Builds the Startup Items widget and wires it to StartupItemsPageModel, which makes every
 * decision. The constructor builds the widgets first. buildView then connects the model's signals
 * and paints the ticks, and only at the end calls model_->start(), so every slot is connected
 * before any listing can arrive. rowsChanged reloads the table and rebuilds each row's remove
 * button. ticksChanged only repaints the tick images, the Remove button and the header box. The
 * page is also the tick cell's delegate and passes its clicks to toggleTick.
 */
#include "startup/StartupItemsPage.h"

#include "kit/AlertWindow.h"
#include "kit/ImageAndTextCell.h"
#include "kit/ListTableView.h"
#include "kit/OpenPanel.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "shared/LabelStyle.h"
#include "startup/StartupItemsTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
constexpr int margin = 24;
// One width per table column, indexed by the StartupItemsTableModel column numbers.
// columnWidths[Remove] also centres each row's remove button.
constexpr int columnWidths[StartupItemsTableModel::ColumnCount] = {60, 380, 152, 100};
constexpr int removeSide = 24;

} // namespace

StartupItemsPage::StartupItemsPage(StartupItemsDeps deps, QObject *parent)
    : QObject(parent), model_(new StartupItemsPageModel(std::move(deps), this))
{
    loadStartupItemsViewController();
    buildView();
}

StartupItemsPage::~StartupItemsPage()
{
    // view_ is made without a parent, so the page deletes it unless it has been given one.
    // QPointer means a widget already destroyed elsewhere is not deleted again.
    if (view_ && !view_->parent())
        delete view_;
}

void StartupItemsPage::loadStartupItemsViewController()
{
    view_ = new QWidget;
    view_->resize(pageWidth, pageHeight);
    QWidget *panel = ToolPanel::make(view_);

    ToolPanel::addTitle(panel, tr("Startup Items"),
                        tr("Applications and files that open by themselves when you log in."));

    addBut_ = new PlainImageButton(panel);
    addBut_->setObjectName("add");
    removeBut_ = new TextImageButton(panel);
    removeBut_->setObjectName("remove");
    // Pinned to the bottom-right corner: 120 by 32, a margin in from the right and bottom edges.
    removeBut_->setGeometry(pageWidth - margin - 120, pageHeight - margin - 32, 120, 32);

    // The table model reads the page model's list by reference, so it always shows what the last
    // merge left.
    table_ = new StartupItemsTableModel(model_->items(), this);
    listTableView_ = new ListTableView(panel);
    listTableView_->setObjectName("list");
    // The height leaves 92 at the top and room below for the 32-high Remove button plus two
    // margins.
    listTableView_->setGeometry(margin, 92, pageWidth - 2 * margin, pageHeight - 92 - 32 - 2 * margin);
    listTableView_->setModel(table_);
    listTableView_->setFixedLayout(rowHeight, {columnWidths[0], columnWidths[1], columnWidths[2], columnWidths[3]});
    // The tick cell gets the model's clock and has the page as its delegate, so its clicks return
    // through clickButtonAction.
    auto *tick = new CheckButtonCell(model_->deps().clock, this);
    tick->setDelegate(this);
    listTableView_->setItemDelegateForColumn(StartupItemsTableModel::Hide, tick);
    listTableView_->setItemDelegateForColumn(StartupItemsTableModel::Name,
                                             new ImageAndTextCell({.iconSize = {22, 22},
                                                                   .iconOffset = {12, 0},
                                                                   .iconKeepsShape = true,
                                                                   .stripWidth = 25,
                                                                   .textInset = 20,
                                                                   .elide = Qt::ElideRight,
                                                                   .text = {0, getColor(102, 102, 102, 1), 200, 18, 0}},
                                                                  this));
    // A press only sets the model's current row; the view follows through currentRowChanged.
    connect(listTableView_, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &index) { model_->setCurrentRow(index.row()); });
}

void StartupItemsPage::buildView()
{
    removeBut_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                           "new_btn_scan_disable");
    removeBut_->setTextWithName(tr("Remove"));
    // Remove acts on the model's ticked rows, and the model clears the ticks afterwards whatever
    // the outcome.
    connect(removeBut_, &QAbstractButton::clicked, model_, &StartupItemsPageModel::removeTicked);

    addBut_->setImageFromFileNormalName("btn_add_login", "btn_add_login_press", "btn_add_login_hover",
                                        "btn_add_login_disable");
    addBut_->move(pageWidth - margin - addBut_->width(), 30);
    addBut_->setToolTip(tr("Add an application or file"));
    addBut_->setEnabled(true);
    connect(addBut_, &QAbstractButton::clicked, this, &StartupItemsPage::addButtonAction);

    tableViewTitleCheckBox();
    connect(model_, &StartupItemsPageModel::rowsChanged, this, &StartupItemsPage::showRows);
    connect(model_, &StartupItemsPageModel::ticksChanged, this, &StartupItemsPage::showTicks);
    connect(model_, &StartupItemsPageModel::currentRowChanged, this,
            [this] { listTableView_->setRowNum(model_->currentRow()); });
    connect(model_, &StartupItemsPageModel::failed, this, &StartupItemsPage::showFailure);
    // Remove and the header box get their state before any listing. start() comes after every
    // connect so no signal of the first listing is missed.
    showTicks();
    model_->start();
}

void StartupItemsPage::tableViewTitleCheckBox()
{
    selectAllButton_ = new QPushButton(listTableView_->horizontalHeader());
    selectAllButton_->setObjectName("selectAll");
    selectAllButton_->setFlat(true);
    selectAllButton_->setGeometry(23, 5, 16, 16);
    selectAllButton_->setIconSize(QSize(16, 16));
    selectAllButton_->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
    // The header button only forwards to tickAllOrNone. Its icon is set in showTicks from
    // headerBoxImage.
    connect(selectAllButton_, &QPushButton::clicked, model_, &StartupItemsPageModel::tickAllOrNone);
}

void StartupItemsPage::showRows()
{
    // A full reset, since a merge may add, drop or reorder rows.
    table_->reload();
    // The current row may be -1 after a merge.
    listTableView_->setRowNum(model_->currentRow());
    addRemoveButtons();
    showTicks();
}

void StartupItemsPage::showTicks()
{
    table_->ticksChanged();
    removeBut_->setButtonEnabled(model_->canRemove());
    selectAllButton_->setIcon(platform::Bundle::image(model_->headerBoxImage()));
}

// Each row's own remove button; the rows are made anew at every merge, and so are they.
void StartupItemsPage::addRemoveButtons()
{
    // Each row's button captures its row number at build time, so it stays correct only until the
    // next listing rebuilds the buttons.
    for (int row = 0; row < table_->rowCount(); ++row) {
        auto *cell = new QWidget;
        auto *button = new PlainImageButton(cell);
        button->setObjectName("removeRow");
        button->setImageFromFileNormalName("btn_remove_login", "btn_remove_login_press", "btn_remove_login_hover",
                                           "btn_remove_login_disable");
        // Centred in the cell: (column width - 24) / 2 across and (50 - 24) / 2 = 13 down.
        button->move((columnWidths[StartupItemsTableModel::Remove] - removeSide) / 2, (rowHeight - removeSide) / 2);
        button->setToolTip(tr("Remove"));
        button->setEnabled(true);
        connect(button, &QAbstractButton::clicked, this, [this, row] { model_->removeRow(row); });
        listTableView_->setIndexWidget(table_->index(row, StartupItemsTableModel::Remove), cell);
    }
}

void StartupItemsPage::addButtonAction()
{
    // Falls back to the page's own window when no window is active.
    QWidget *window = QApplication::activeWindow() ? QApplication::activeWindow() : view_->window();
    const OpenPanel panel{tr("Choose an application or file"), tr("add"), OpenPanel::Choose::File,
                          model_->chooserFolder(), model_->deps().home};
    // The chosen path goes to add. The new row shows only when the watcher's next listing brings
    // it.
    panel.open(*model_->deps().modal, window, this, [this](const std::string &path) { model_->add(path); });
}

void StartupItemsPage::showFailure(const QString &message, const QString &detail)
{
    // Shown as a notice sheet on the page's window through the modal runner from deps.
    AlertWindow::openSheet(*model_->deps().modal, AlertWindow::Kind::Notice, message, detail, view_->window(), this);
}

void StartupItemsPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    // The cell itself is not needed; only the clicked index's row is passed on.
    model_->toggleTick(index.row());
}
