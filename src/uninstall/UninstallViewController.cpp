/*
 * Runs the uninstaller page. It builds the widgets, lists applications, widgets and plug-ins on a
 * worker, and fills lists_ and the table model as items arrive. Filtering, sorting, ticking and
 * select-all act on lists_, then refresh the model, the header and the count label. Uninstalling
 * gathers the related files of the chosen items on a worker, shows them in a modal
 * AMRelatedFilesWindowController, and when that finishes drops the items whose paths are gone.
 * Worker results come back through Dispatch::mainAsync and are ignored once the page is gone or a
 * newer run of listing_ or search_ has started; isScan_ blocks most actions while a listing runs.
 */
#include "uninstall/UninstallViewController.h"

#include "Public/BgTableView.h"
#include "Public/CommUti.h"
#include "Public/CustomHeaderCell.h"
#include "Public/PlainLabel.h"
#include "Public/TextImageButton.h"
#include "Public/ToolPanel.h"
#include "Public/ZKImageButton.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FontName.h"
#include "uninstall/AMRelatedFilesWindowController.h"
#include "uninstall/AppListing.h"
#include "uninstall/ImageTextCell.h"
#include "uninstall/RelatedAppFilesScanner.h"
#include "uninstall/UninstallRowButton.h"
#include "uninstall/UninstallTableModel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

namespace {

constexpr int pageWidth = kToolPageWidth;
constexpr int pageHeight = kToolPageHeight;
constexpr int margin = 24;
constexpr int tableTop = 128;

using Lister = void (*)(const std::string &, const AppListing::Found &, const std::atomic<bool> *);

struct TypeSource {
    std::vector<std::string> (*folders)();
    Lister lister;
};

// The entries are indexed by type, so their order must match UninstallLists' type values:
// listTypes indexes this table by type and treats 1 as widgets and 2 as plug-ins.
const TypeSource sources[3] = {{&CommUti::applicationPaths, &AppListing::applicationsInPath},
                               {&CommUti::widgetPaths, &AppListing::widgetsInPath},
                               {&CommUti::pluginPaths, &AppListing::pluginsInPath}};

bool pathRemains(const std::string &path)
{
    struct stat st {};
    // lstat does not follow links, so a symlink left behind still counts as remaining even when
    // its target is gone.
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

UninstallViewController::UninstallViewController(QObject *parent) : QObject(parent)
{
    loadUninstallViewController();
    awakeFromNib();
}

UninstallViewController::~UninstallViewController()
{
    // Both runs are stopped before the members go; any result they still post finds the page
    // pointer null.
    listing_.stop();
    search_.stop();
    relatedFilesWinController_.reset();
    // view_ is deleted here only when nothing has taken it as a child.
    if (view_ && !view_->parent())
        delete view_;
}

void UninstallViewController::loadUninstallViewController()
{
    view_ = new QWidget;
    view_->resize(pageWidth, pageHeight);
    QWidget *panel = ToolPanel::make(view_);

    ToolPanel::addTitle(panel, tr("Uninstaller"),
                        tr("Remove applications, widgets and plug-ins together with the files they leave behind."));

    typeSegment_ = new QButtonGroup(this);
    const QString segmentStyle = QStringLiteral(
        "QPushButton { border: 1px solid #D5DAE1; background: #FFFFFF; color: #666666; font-size: 13px; padding: 0 12px; }"
        "QPushButton:checked { background: #4EBB47; border-color: #4EBB47; color: #FFFFFF; }"
        "QPushButton:disabled { color: #BBBBBB; }");
    const QString labels[] = {tr("Applications"), tr("Widgets"), tr("Plug-ins")};
    int x = margin;
    // The segments are 104 wide but step by 103, so neighbouring borders overlap by one pixel:
    // they sit at x 24, 127 and 230.
    for (int type = 0; type < 3; ++type) {
        auto *segment = new QPushButton(labels[type], panel);
        segment->setCheckable(true);
        segment->setFocusPolicy(Qt::NoFocus);
        segment->setStyleSheet(segmentStyle);
        segment->setGeometry(x, 88, 104, 28);
        x += 103;
        typeSegment_->addButton(segment, type);
    }
    typeSegment_->button(0)->setChecked(true);

    searchBar_ = new QLineEdit(panel);
    searchBar_->setPlaceholderText(tr("Search"));
    searchBar_->setClearButtonEnabled(true);
    // The search bar ends 12 to the left of the 32-wide refresh button, which sits at the right
    // margin.
    searchBar_->setGeometry(pageWidth - margin - 32 - 12 - 200, 88, 200, 28);
    refButton_ = new ZKImageButton(panel);
    refButton_->move(pageWidth - margin - 32, 86);

    model_ = new UninstallTableModel(lists_, this);
    model_->setSizeRequested([this](const AppItem &item) { sizeItem(item); });
    listViewTabel_ = new BgTableView(panel);
    // The table runs from y 128 down to leave room for the 32-high bottom row and two margins.
    listViewTabel_->setGeometry(margin, tableTop, pageWidth - 2 * margin, pageHeight - tableTop - 32 - 2 * margin);
    listViewTabel_->setModel(model_);
    // These are the widths of the table's seven columns, in column order.
    listViewTabel_->setFixedLayout(rowHeight, {40, 262, 70, 90, 60, 120, 50});
    listViewTabel_->setMouseTracking(true);
    listViewTabel_->horizontalHeader()->setSectionsClickable(true);

    selectCountLabel_ = new QLabel(panel);
    selectCountLabel_->setGeometry(margin, pageHeight - margin - 32, 400, 32);
    PlainLabel::style(selectCountLabel_, 14, getColor(102, 102, 102, 1));
    uninstallButton_ = new TextImageButton(panel);
    uninstallButton_->setGeometry(pageWidth - margin - 120, pageHeight - margin - 32, 120, 32);
}

void UninstallViewController::awakeFromNib()
{
    refButton_->setImageFromFileNormalName("btn_refresh", "btn_refresh_press", "btn_refresh_hover", "btn_refresh_disable");
    refButton_->setToolTip(tr("Refresh"));
    connect(refButton_, &QAbstractButton::clicked, this, &UninstallViewController::refButtonAction);
    uninstallButton_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                                 "new_btn_scan_disable");
    uninstallButton_->setTextWithName(tr("Uninstall"));
    uninstallButton_->setButtonEnabled(false);
    connect(uninstallButton_, &QAbstractButton::clicked, this, &UninstallViewController::uninstallAppButtonAction);

    auto *tick = new CheckButtonCell(this);
    tick->setDelegate(this);
    listViewTabel_->setItemDelegateForColumn(UninstallTableModel::CheckBox, tick);
    listViewTabel_->setItemDelegateForColumn(UninstallTableModel::AppName, new ImageTextCell(this));
    auto *rowButton = new UninstallRowButton(this);
    listViewTabel_->setItemDelegateForColumn(UninstallTableModel::Uninstall, rowButton);
    connect(rowButton, &UninstallRowButton::clicked, this, &UninstallViewController::oneAppRemove);
    connect(listViewTabel_, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &index) { listViewTabel_->setRowNum(index.row()); });
    connect(listViewTabel_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &UninstallViewController::didClickTableColumn);

    // The select-all box is a button placed on the header itself, over the tick column at 23, 5.
    selectAllBut_ = new QPushButton(listViewTabel_->horizontalHeader());
    selectAllBut_->setFlat(true);
    selectAllBut_->setGeometry(23, 5, 16, 16);
    selectAllBut_->setIconSize(QSize(16, 16));
    selectAllBut_->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
    setSelectAllImage("checkbox-unsel");
    connect(selectAllBut_, &QPushButton::clicked, this, &UninstallViewController::selectAllButtonAction);

    connect(typeSegment_, &QButtonGroup::idClicked, this, &UninstallViewController::segmentClickAction);
    connect(searchBar_, &QLineEdit::textChanged, this, &UninstallViewController::controlTextDidChange);
    // The first listing of all three types starts only after every signal is connected.
    begimScanFile();
}

void UninstallViewController::setControlsEnabled(bool enabled)
{
    for (QAbstractButton *segment : typeSegment_->buttons())
        segment->setEnabled(enabled);
    refButton_->setEnabled(enabled);
}

void UninstallViewController::begimScanFile()
{
    listTypes({UninstallLists::Applications, UninstallLists::Widgets, UninstallLists::Plugins});
}

void UninstallViewController::refButtonAction()
{
    // Refresh is ignored while a listing runs, and it lists only the type shown now.
    if (isScan_)
        return;
    listTypes({lists_.appsType()});
}

// Applications come to the main thread one by one as they are found; widgets and plug-ins
// arrive together at the end, while the type segment is held.
void UninstallViewController::listTypes(std::vector<int> types)
{
    // The listed types are emptied and the table reloaded at once, so stale rows do not stay while
    // the worker runs.
    for (int type : types)
        lists_.clear(type);
    model_->reload();
    isScan_ = true;
    setControlsEnabled(false);
    changeSelectAllButtonState();
    // Starting the run gives it a new generation, so results still posted by an earlier listing
    // fail isCurrent and are dropped.
    const std::shared_ptr<platform::Run> run = listing_.start();
    QPointer<UninstallViewController> page(this);
    platform::Run::global(run, [page, types](platform::Run &current) {
        std::vector<AppItem> found[3];
        for (int type : types) {
            for (const std::string &folder : sources[type].folders()) {
                // The lister gets the run's stop flag so that a stopped listing can end early.
                sources[type].lister(folder, [&](AppItem item) {
                    if (type != UninstallLists::Applications) {
                        found[type].push_back(std::move(item));
                        return;
                    }
                    const uint64_t generation = current.generation();
                    // Each application goes to the main thread on its own, tagged with the run's
                    // generation, and is appended only while that run is current.
                    platform::Dispatch::mainAsync([page, generation, item] {
                        if (page && page->listing_.isCurrent(generation)) {
                            page->lists_.append(UninstallLists::Applications, item);
                            page->model_->reload();
                            page->updateHeaderTitle();
                        }
                    });
                }, &current.stopFlag());
            }
        }
        // Widgets and plug-ins are handed over only when this run was asked for them; a refresh of
        // applications alone leaves the other lists untouched.
        const bool widgets = std::find(types.begin(), types.end(), 1) != types.end();
        const bool plugins = std::find(types.begin(), types.end(), 2) != types.end();
        const uint64_t generation = current.generation();
        platform::Dispatch::mainAsync([page, generation, w = std::move(found[1]), p = std::move(found[2]), widgets, plugins] {
            if (page && page->listing_.isCurrent(generation))
                page->finishListing(w, p, widgets, plugins);
        });
    });
}

void UninstallViewController::finishListing(std::vector<AppItem> widgets, std::vector<AppItem> plugins,
                                            bool widgetsListed, bool pluginsListed)
{
    if (widgetsListed)
        for (AppItem &item : widgets)
            lists_.append(UninstallLists::Widgets, std::move(item));
    if (pluginsListed)
        for (AppItem &item : plugins)
            lists_.append(UninstallLists::Plugins, std::move(item));
    // isScan_ is cleared before the button state is worked out, so the uninstall button can enable
    // again.
    isScan_ = false;
    model_->reload();
    setControlsEnabled(true);
    updateHeaderTitle();
    changeSelectAllButtonState();
    emit listingFinished();
}

void UninstallViewController::updateHeaderTitle()
{
    model_->setAppNameTitle(lists_.headerTitle());
}

void UninstallViewController::sizeItem(const AppItem &item)
{
    // The path is copied before the worker starts. The size is written into the shared item on the
    // main thread even when the page is gone, and the model is told only while the page remains.
    const std::string path = item->path;
    QPointer<UninstallViewController> page(this);
    platform::Dispatch::global([page, item, path] {
        const QString size = RelatedAppFilesScanner::getFileSizeItem(path);
        platform::Dispatch::mainAsync([page, item, size] {
            item->size = size;
            if (page)
                page->model_->sizeChanged(item);
        });
    });
}

void UninstallViewController::segmentClickAction(int type)
{
    // The search is cleared with its signals blocked, so controlTextDidChange does not run for the
    // clearing; the type change below reloads the model instead.
    if (!searchBar_->text().isEmpty()) {
        const QSignalBlocker quiet(searchBar_);
        searchBar_->clear();
    }
    lists_.setType(type);
    typeSegment_->button(type)->setChecked(true);
    model_->reload();
    // A row number of -1 clears the highlighted row, because the rows change under it.
    listViewTabel_->setRowNum(-1);
    updateHeaderTitle();
    changeSelectAllButtonState();
}

void UninstallViewController::controlTextDidChange(const QString &text)
{
    lists_.search(text);
    model_->reload();
    listViewTabel_->setRowNum(-1);
    updateHeaderTitle();
    changeSelectAllButtonState();
}

void UninstallViewController::selectAllButtonAction()
{
    if (isScan_)
        return;
    lists_.selectAll();
    model_->ticksChanged();
    changeSelectAllButtonState();
}

void UninstallViewController::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    // Rows are checked against the shown list, which filtering may have shortened.
    if (isScan_ || index.row() < 0 || index.row() >= int(lists_.showListArr().size()))
        return;
    listViewTabel_->setRowNum(index.row());
    lists_.toggleTick(lists_.showListArr()[size_t(index.row())]);
    model_->ticksChanged();
    changeSelectAllButtonState();
}

void UninstallViewController::didClickTableColumn(int column)
{
    // Only the Size and AppName columns sort; clicks on other columns do nothing.
    if (isScan_ || (column != UninstallTableModel::Size && column != UninstallTableModel::AppName))
        return;
    // sort returns whether the order is now descending, and the header arrow shows the opposite as
    // ascending.
    const bool descending = lists_.sort(column == UninstallTableModel::Size ? UninstallLists::SortColumn::Size
                                                                             : UninstallLists::SortColumn::Name);
    auto *header = static_cast<CustomHeaderCell *>(listViewTabel_->horizontalHeader());
    // The column sorted before is set again with its current direction, but with 1 as the last
    // argument in place of the 0 the new column gets.
    if (aTableColumn_ >= 0)
        header->setSortAscending(aTableColumn_, header->isAscending(aTableColumn_), 1);
    header->setSortAscending(column, !descending, 0);
    aTableColumn_ = column;
    model_->reload();
}

void UninstallViewController::setSelectAllImage(const QString &name)
{
    selectAllImage_ = name;
    selectAllBut_->setIcon(platform::Bundle::image(name));
}

void UninstallViewController::changeSelectAllButtonState()
{
    const int n = int(lists_.ticked().size());
    const int m = int(lists_.showListArr().size());
    uninstallButton_->setButtonEnabled(n > 0 && !isScan_);
    // Example: 0 ticked shows unsel, 3 of 10 shows half checked, and 10 of 10 shows checked.
    setSelectAllImage(n == 0 ? "checkbox-unsel" : n < m ? "checkbox-halfchecked" : "checkbox-checked");
    const QString text = lists_.countText();
    if (n == 0) {
        selectCountLabel_->setTextFormat(Qt::PlainText);
        selectCountLabel_->setText(text);
        return;
    }
    // The number of ticked items in the bold face, the rest as it is.
    const QString count = QString::number(n);
    // The first place the count's digits appear in the text is the part that is bolded; the text
    // on either side is escaped and kept as it is.
    const qsizetype at = text.indexOf(count);
    QFont boldFont = platform::fontWithName(CommUti::getBoldFontName(), 14);
    boldFont.setBold(true);
    const QString html = text.left(at).toHtmlEscaped() + QStringLiteral("<span style=\"font-family:'%1'; font-size:14px; font-weight:bold; color:#333333;\">%2</span>")
                                                               .arg(boldFont.family().toHtmlEscaped(), count)
        + text.mid(at + count.size()).toHtmlEscaped();
    selectCountLabel_->setTextFormat(Qt::RichText);
    selectCountLabel_->setText(html);
}

void UninstallViewController::uninstallAppButtonAction()
{
    if (isScan_ || lists_.ticked().empty())
        return;
    searchRelatedFiles(lists_.ticked());
}

void UninstallViewController::oneAppRemove(int row)
{
    if (isScan_ || row < 0 || row >= int(lists_.showListArr().size()))
        return;
    listViewTabel_->setRowNum(row);
    // A row's own button removes just that item, as a one-item list.
    searchRelatedFiles({lists_.showListArr()[size_t(row)]});
}

// Sizing every related file may take a while: it runs on the global queue, the page held.
void UninstallViewController::searchRelatedFiles(std::vector<AppItem> applications)
{
    // The items are remembered so completeCleanRelatedFiles can check which of them went.
    uninstalling_ = applications;
    uninstallButton_->setButtonEnabled(false);
    setControlsEnabled(false);
    listViewTabel_->setEnabled(false);
    // The busy cursor and the disabled controls last until showRelatedFiles restores them.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const std::shared_ptr<platform::Run> run = search_.start();
    QPointer<UninstallViewController> page(this);
    platform::Run::global(run, [page, applications](platform::Run &current) {
        std::vector<std::vector<AppItem>> groups;
        for (const AppItem &application : applications) {
            // The run checks the stop between applications, and a stopped run posts nothing.
            if (current.isStopped())
                return;
            groups.push_back(RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*application));
        }
        const uint64_t generation = current.generation();
        platform::Dispatch::mainAsync([page, generation, groups = std::move(groups)] {
            if (page && page->search_.isCurrent(generation))
                page->showRelatedFiles(groups);
        });
    });
}

void UninstallViewController::showRelatedFiles(std::vector<std::vector<AppItem>> groups)
{
    QApplication::restoreOverrideCursor();
    listViewTabel_->setEnabled(true);
    setControlsEnabled(true);
    changeSelectAllButtonState();
    // The earlier controller goes before the new one is made.
    relatedFilesWinController_.reset();
    relatedFilesWinController_ = std::make_unique<AMRelatedFilesWindowController>(std::move(groups), view_->window());
    relatedFilesWinController_->setDelegate(this);
    // The signal goes out before runModal is called.
    emit relatedFilesReady();
    relatedFilesWinController_->runModal();
}

void UninstallViewController::completeCleanRelatedFiles()
{
    // An application whose own path remains (not everything could be removed) stays listed.
    std::vector<AppItem> removed;
    // Each remembered item is checked on disk, and only those whose own path is gone leave the
    // lists.
    for (const AppItem &item : uninstalling_)
        if (!pathRemains(item->path))
            removed.push_back(item);
    uninstalling_.clear();
    lists_.removeItems(removed);
    model_->reload();
    listViewTabel_->setRowNum(-1);
    updateHeaderTitle();
    changeSelectAllButtonState();
}
