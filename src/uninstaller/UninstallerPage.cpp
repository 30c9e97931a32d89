/*
 * Builds the Uninstaller page's widgets and wires them to UninstallerPageModel, which holds all
 * state; the page forwards clicks and redraws on the model's signals. Order matters:
 * loadUninstallViewController creates the widgets and the table model, buildView then adds images,
 * delegates and connections, and the constructor installs an application-wide event filter. The
 * model's append signals bracket the table model's inserts, and rowsReset reloads it. An uninstall
 * opens RelatedFilesWindow, which reports back through completeCleanRelatedFiles.
 */
#include "uninstaller/UninstallerPage.h"

#include "kit/CustomHeaderCell.h"
#include "kit/ImageAndTextCell.h"
#include "kit/ListTableView.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "platform/FontName.h"
#include "shared/FontSettings.h"
#include "shared/LabelStyle.h"
#include "uninstaller/RelatedFilesWindow.h"
#include "uninstaller/UninstallRowButton.h"
#include "uninstaller/UninstallTableModel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
constexpr int margin = 24;
// The table starts below the segment row, which runs from y 88 to 116.
constexpr int tableTop = 128;

} // namespace

UninstallerPage::UninstallerPage(UninstallerDeps deps, QObject *parent)
    : QObject(parent), model_(new UninstallerPageModel(std::move(deps), this))
{
    loadUninstallViewController();
    buildView();
    // The first listing waits for the window's first paint, so that the window shows at once.
    qApp->installEventFilter(this);
}

UninstallerPage::~UninstallerPage()
{
    // If the page dies while busy, its pushed override cursor is popped, or the busy cursor would
    // stay.
    if (busyCursor_)
        QApplication::restoreOverrideCursor();
    // The window goes before the view whose window it is parented to.
    relatedFilesWinController_.reset();
    // view_ is deleted only if no parent has taken it; the QPointer is null if it was already
    // deleted elsewhere.
    if (view_ && !view_->parent())
        delete view_;
}

bool UninstallerPage::eventFilter(QObject *watched, QEvent *event)
{
    // A paint of any widget in the page's top-level window counts. The filter is removed at once,
    // so the listing is queued only once.
    if (event->type() == QEvent::Paint && watched->isWidgetType() && view_
        && static_cast<QWidget *>(watched)->window() == view_->window()) {
        qApp->removeEventFilter(this);
        // After the paint pass this event belongs to.
        QMetaObject::invokeMethod(model_, &UninstallerPageModel::listAllTypes, Qt::QueuedConnection);
    }
    return false;
}

void UninstallerPage::loadUninstallViewController()
{
    view_ = new QWidget;
    view_->resize(pageWidth, pageHeight);
    QWidget *panel = ToolPanel::make(view_);

    ToolPanel::addTitle(panel, tr("Uninstaller"),
                        tr("Remove applications, widgets and plug-ins together with the files they leave behind."));

    // Button ids 0 to 2 are the type numbers handed to showType.
    typeSegment_ = new QButtonGroup(this);
    const QString segmentStyle = QStringLiteral(
        "QPushButton { border: 1px solid #D5DAE1; background: #FFFFFF; color: #666666; font-size: 13px; padding: 0 12px; }"
        "QPushButton:checked { background: #4EBB47; border-color: #4EBB47; color: #FFFFFF; }"
        "QPushButton:disabled { color: #BBBBBB; }");
    const QString labels[] = {tr("Applications"), tr("Widgets"), tr("Plug-ins")};
    int x = margin;
    for (int type = 0; type < 3; ++type) {
        auto *segment = new QPushButton(labels[type], panel);
        segment->setCheckable(true);
        segment->setFocusPolicy(Qt::NoFocus);
        segment->setStyleSheet(segmentStyle);
        segment->setGeometry(x, 88, 104, 28);
        // Buttons 104 wide, stepped by 103, so neighbouring borders overlap by one point.
        x += 103;
        typeSegment_->addButton(segment, type);
    }
    typeSegment_->button(0)->setChecked(true);

    searchBar_ = new QLineEdit(panel);
    searchBar_->setPlaceholderText(tr("Search"));
    searchBar_->setClearButtonEnabled(true);
    // Right-aligned: 200 wide, ending 12 points before the 32-point refresh button, which sits one
    // margin from the edge.
    searchBar_->setGeometry(pageWidth - margin - 32 - 12 - 200, 88, 200, 28);
    refButton_ = new PlainImageButton(panel);
    refButton_->move(pageWidth - margin - 32, 86);

    // Both the table model and the page model are children of the page, and the table reads the
    // page model's lists by reference.
    table_ = new UninstallTableModel(model_->lists(), this);
    // The first drawing of a Size cell asks the page model to size that item.
    table_->setSizeRequested([this](const AppItem &item) { model_->requestSize(item); });
    listViewTabel_ = new ListTableView(panel);
    // The height leaves room for the 32-point bottom row and two margins.
    listViewTabel_->setGeometry(margin, tableTop, pageWidth - 2 * margin, pageHeight - tableTop - 32 - 2 * margin);
    listViewTabel_->setModel(table_);
    // Column widths in the order of UninstallTableModel::Column.
    listViewTabel_->setFixedLayout(rowHeight, {40, 262, 70, 90, 60, 120, 50});
    // Mouse tracking lets the delegates see mouse-over without a button held.
    listViewTabel_->setMouseTracking(true);
    // Clickable sections are needed for sectionClicked, which drives sorting.
    listViewTabel_->horizontalHeader()->setSectionsClickable(true);

    selectCountLabel_ = new QLabel(panel);
    selectCountLabel_->setObjectName("selectCount");
    // The bottom row has the count label on the left and the uninstall button on the right, both
    // 32 high.
    selectCountLabel_->setGeometry(margin, pageHeight - margin - 32, 400, 32);
    PlainLabel::style(selectCountLabel_, 14, getColor(102, 102, 102, 1));
    uninstallButton_ = new TextImageButton(panel);
    uninstallButton_->setGeometry(pageWidth - margin - 120, pageHeight - margin - 32, 120, 32);
}

void UninstallerPage::buildView()
{
    refButton_->setImageFromFileNormalName("btn_refresh", "btn_refresh_press", "btn_refresh_hover",
                                           "btn_refresh_disable");
    refButton_->setToolTip(tr("Refresh"));
    connect(refButton_, &QAbstractButton::clicked, model_, &UninstallerPageModel::refresh);
    // The pressed image also serves as the hover image.
    uninstallButton_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                                 "new_btn_scan_disable");
    uninstallButton_->setTextWithName(tr("Uninstall"));
    // Stays disabled until showCounts reads canUninstall.
    uninstallButton_->setButtonEnabled(false);
    connect(uninstallButton_, &QAbstractButton::clicked, model_, &UninstallerPageModel::uninstallTicked);

    // Tick clicks come back to this page through clickButtonAction.
    auto *tick = new CheckButtonCell(model_->deps().clock, this);
    tick->setDelegate(this);
    listViewTabel_->setItemDelegateForColumn(UninstallTableModel::CheckBox, tick);
    // The name, and below it where the application comes from (Qt::UserRole) in light grey; the
    // icon sits a point above the middle.
    listViewTabel_->setItemDelegateForColumn(
        UninstallTableModel::AppName,
        new ImageAndTextCell({.iconSize = {32, 32},
                              .iconOffset = {5, -1},
                              .iconKeepsShape = true,
                              .stripWidth = 48,
                              .elide = Qt::ElideRight,
                              .text = {14, getColor(51, 51, 51, 1), 0, 20, 0},
                              .detail = ImageAndTextCell::Line{12, getColor(153, 153, 153, 1), 200, 20, 11},
                              .textShiftOverDetail = -9},
                             this));
    auto *rowButton = new UninstallRowButton(this);
    listViewTabel_->setItemDelegateForColumn(UninstallTableModel::Uninstall, rowButton);
    connect(rowButton, &UninstallRowButton::clicked, this, &UninstallerPage::rowUninstallClicked);
    // A press on any cell highlights its row.
    connect(listViewTabel_, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &index) { listViewTabel_->setRowNum(index.row()); });
    // Only the name and size headers sort; clicks on other sections are ignored.
    connect(listViewTabel_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == UninstallTableModel::Size)
            model_->sortBy(UninstallLists::SortColumn::Size);
        else if (column == UninstallTableModel::AppName)
            model_->sortBy(UninstallLists::SortColumn::Name);
    });

    // Placed on the header over the 40-point check box column: 23 + 16 ends at 39.
    selectAllBut_ = new QPushButton(listViewTabel_->horizontalHeader());
    selectAllBut_->setObjectName("selectAll");
    selectAllBut_->setFlat(true);
    selectAllBut_->setGeometry(23, 5, 16, 16);
    selectAllBut_->setIconSize(QSize(16, 16));
    selectAllBut_->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
    connect(selectAllBut_, &QPushButton::clicked, model_, &UninstallerPageModel::selectAll);

    connect(typeSegment_, &QButtonGroup::idClicked, this, &UninstallerPage::typeClicked);
    connect(searchBar_, &QLineEdit::textChanged, model_, &UninstallerPageModel::search);

    // These bracket the model's appends so the view learns of each new row. A reset reloads
    // everything and clears the highlight, since row numbers change.
    connect(model_, &UninstallerPageModel::rowsAboutToBeAppended, table_, &UninstallTableModel::beginAppend);
    connect(model_, &UninstallerPageModel::rowsAppended, table_, &UninstallTableModel::endAppend);
    connect(model_, &UninstallerPageModel::rowsReset, this, [this] {
        table_->reload();
        listViewTabel_->setRowNum(-1);
    });
    connect(model_, &UninstallerPageModel::sizeChanged, table_, &UninstallTableModel::sizeChanged);
    connect(model_, &UninstallerPageModel::countsChanged, this, &UninstallerPage::showCounts);
    connect(model_, &UninstallerPageModel::stateChanged, this, &UninstallerPage::showState);
    connect(model_, &UninstallerPageModel::sorted, this, &UninstallerPage::showSort);
    connect(model_, &UninstallerPageModel::relatedFilesFound, this, &UninstallerPage::showRelatedFiles);
    // Fills the count label and buttons before the first listing.
    showCounts();
}

void UninstallerPage::showState()
{
    // controlsEnabled governs the segments and refresh; the table is disabled only while
    // searching.
    const bool enabled = model_->controlsEnabled();
    for (QAbstractButton *segment : typeSegment_->buttons())
        segment->setEnabled(enabled);
    refButton_->setEnabled(enabled);
    listViewTabel_->setEnabled(!model_->isSearching());
    // The cursor is pushed and popped only when isSearching changes, so at most one push is
    // outstanding; the destructor pops a leftover one.
    if (model_->isSearching() != busyCursor_) {
        busyCursor_ = model_->isSearching();
        if (busyCursor_)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    showCounts();
}

void UninstallerPage::showCounts()
{
    table_->setAppNameTitle(model_->headerTitle());
    table_->ticksChanged();
    uninstallButton_->setButtonEnabled(model_->canUninstall());
    selectAllBut_->setIcon(platform::Bundle::image(model_->headerBoxImage()));
    const QString text = model_->countText();
    const int n = model_->tickedCount();
    if (n == 0) {
        selectCountLabel_->setTextFormat(Qt::PlainText);
        selectCountLabel_->setText(text);
        return;
    }
    // The number of ticked items in the bold face, the rest as it is.
    const QString count = QString::number(n);
    // The bold span wraps the first place the count's digits appear. The text around it is escaped
    // so it shows literally as rich text.
    const qsizetype at = text.indexOf(count);
    // The bold face's family is written into the span's CSS.
    QFont boldFont = platform::fontWithName(FontSettings::boldName(), 14);
    boldFont.setBold(true);
    const QString html =
        text.left(at).toHtmlEscaped()
        + QStringLiteral("<span style=\"font-family:'%1'; font-size:14px; font-weight:bold; color:#333333;\">%2</span>")
              .arg(boldFont.family().toHtmlEscaped(), count)
        + text.mid(at + count.size()).toHtmlEscaped();
    selectCountLabel_->setTextFormat(Qt::RichText);
    selectCountLabel_->setText(html);
}

void UninstallerPage::showSort(UninstallLists::SortColumn column, bool descending)
{
    // Only Size and Name can be shown; any other column marks the name header.
    const int shown =
        column == UninstallLists::SortColumn::Size ? int(UninstallTableModel::Size) : int(UninstallTableModel::AppName);
    // The view's header must be a CustomHeaderCell for this cast to hold.
    auto *header = static_cast<CustomHeaderCell *>(listViewTabel_->horizontalHeader());
    // The column that had the indicator is set again with its own direction and last argument 1.
    // The new column gets 0 and is remembered for the next sort.
    if (sortIndicatorColumn_ >= 0)
        header->setSortAscending(sortIndicatorColumn_, header->isAscending(sortIndicatorColumn_), 1);
    header->setSortAscending(shown, !descending, 0);
    sortIndicatorColumn_ = shown;
}

void UninstallerPage::typeClicked(int type)
{
    // Cleared with signals blocked, so textChanged does not start a search before showType lists
    // the new type.
    if (!searchBar_->text().isEmpty()) {
        const QSignalBlocker quiet(searchBar_);
        searchBar_->clear();
    }
    typeSegment_->button(type)->setChecked(true);
    model_->showType(type);
}

void UninstallerPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    // Ticks are ignored while listing, or when the row number no longer maps to a row.
    if (model_->isListing() || !model_->row(index.row()))
        return;
    listViewTabel_->setRowNum(index.row());
    model_->toggleTick(index.row());
}

void UninstallerPage::rowUninstallClicked(int row)
{
    // A row's uninstall needs the controls enabled and a row that still exists.
    if (!model_->controlsEnabled() || !model_->row(row))
        return;
    listViewTabel_->setRowNum(row);
    model_->uninstallRow(row);
}

void UninstallerPage::showRelatedFiles(const std::vector<std::vector<AppItem>> &groups)
{
    // The old window is destroyed before the new one is built.
    relatedFilesWinController_.reset();
    relatedFilesWinController_ = std::make_unique<RelatedFilesWindow>(groups, model_->deps(), view_->window());
    relatedFilesWinController_->setDelegate(this);
    relatedFilesWinController_->runModal();
}

void UninstallerPage::completeCleanRelatedFiles()
{
    // The related-files window's completion ends the uninstall in the model.
    model_->uninstallEnded();
}
