#include "uninstaller/UninstallerPage.h"

#include "kit/CustomHeaderCell.h"
#include "kit/ImageAndTextCell.h"
#include "kit/ListTableView.h"
#include "kit/PlainImageButton.h"
#include "kit/PlainLabel.h"
#include "kit/TextImageButton.h"
#include "kit/ToolPanel.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FontName.h"
#include "platform/PackageDatabase.h"
#include "shared/CommonUtilities.h"
#include "uninstaller/AppListing.h"
#include "uninstaller/DesktopApplications.h"
#include "uninstaller/DesktopExtensions.h"
#include "uninstaller/NameClaims.h"
#include "uninstaller/RelatedAppFilesScanner.h"
#include "uninstaller/RelatedFilesWindow.h"
#include "uninstaller/UninstallRowButton.h"
#include "uninstaller/UninstallTableModel.h"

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

bool pathRemains(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

UninstallerPage::UninstallerPage(UninstallerDeps deps, QObject *parent) : QObject(parent), deps_(std::move(deps))
{
    loadUninstallViewController();
    buildView();
}

UninstallerPage::~UninstallerPage()
{
    listing_.stop();
    search_.stop();
    relatedFilesWinController_.reset();
    if (view_ && !view_->parent())
        delete view_;
}

void UninstallerPage::loadUninstallViewController()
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
    searchBar_->setGeometry(pageWidth - margin - 32 - 12 - 200, 88, 200, 28);
    refButton_ = new PlainImageButton(panel);
    refButton_->move(pageWidth - margin - 32, 86);

    model_ = new UninstallTableModel(lists_, this);
    model_->setSizeRequested([this](const AppItem &item) { sizeItem(item); });
    listViewTabel_ = new ListTableView(panel);
    listViewTabel_->setGeometry(margin, tableTop, pageWidth - 2 * margin, pageHeight - tableTop - 32 - 2 * margin);
    listViewTabel_->setModel(model_);
    listViewTabel_->setFixedLayout(rowHeight, {40, 262, 70, 90, 60, 120, 50});
    listViewTabel_->setMouseTracking(true);
    listViewTabel_->horizontalHeader()->setSectionsClickable(true);

    selectCountLabel_ = new QLabel(panel);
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
    connect(refButton_, &QAbstractButton::clicked, this, &UninstallerPage::refButtonAction);
    uninstallButton_->setImageFromFileNormalName("new_btn_scan", "new_btn_scan_press", "new_btn_scan_press",
                                                 "new_btn_scan_disable");
    uninstallButton_->setTextWithName(tr("Uninstall"));
    uninstallButton_->setButtonEnabled(false);
    connect(uninstallButton_, &QAbstractButton::clicked, this, &UninstallerPage::uninstallAppButtonAction);

    auto *tick = new CheckButtonCell(deps_.clock, this);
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
    connect(rowButton, &UninstallRowButton::clicked, this, &UninstallerPage::oneAppRemove);
    connect(listViewTabel_, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &index) { listViewTabel_->setRowNum(index.row()); });
    connect(listViewTabel_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &UninstallerPage::didClickTableColumn);

    selectAllBut_ = new QPushButton(listViewTabel_->horizontalHeader());
    selectAllBut_->setFlat(true);
    selectAllBut_->setGeometry(23, 5, 16, 16);
    selectAllBut_->setIconSize(QSize(16, 16));
    selectAllBut_->setStyleSheet("QPushButton { border: none; padding: 0; background: transparent; }");
    setSelectAllImage("checkbox-unsel");
    connect(selectAllBut_, &QPushButton::clicked, this, &UninstallerPage::selectAllButtonAction);

    connect(typeSegment_, &QButtonGroup::idClicked, this, &UninstallerPage::segmentClickAction);
    connect(searchBar_, &QLineEdit::textChanged, this, &UninstallerPage::controlTextDidChange);
    listAllTypes();
}

void UninstallerPage::setControlsEnabled(bool enabled)
{
    for (QAbstractButton *segment : typeSegment_->buttons())
        segment->setEnabled(enabled);
    refButton_->setEnabled(enabled);
}

void UninstallerPage::listAllTypes()
{
    listTypes({UninstallLists::Applications, UninstallLists::Widgets, UninstallLists::Plugins});
}

void UninstallerPage::refButtonAction()
{
    if (isScan_)
        return;
    listTypes({lists_.appsType()});
}

// Applications come to the main thread one by one as they are found; widgets and plug-ins
// arrive together at the end, while the type segment is held.
void UninstallerPage::listTypes(std::vector<int> types)
{
    for (int type : types)
        lists_.clear(type);
    model_->reload();
    isScan_ = true;
    setControlsEnabled(false);
    changeSelectAllButtonState();
    const std::shared_ptr<platform::Run> run = listing_.start();
    QPointer<UninstallerPage> page(this);
    const bool applications = std::find(types.begin(), types.end(), int(UninstallLists::Applications)) != types.end();
    const bool widgets = std::find(types.begin(), types.end(), int(UninstallLists::Widgets)) != types.end();
    const bool plugins = std::find(types.begin(), types.end(), int(UninstallLists::Plugins)) != types.end();
    platform::Run::global(run, [page, applications, widgets, plugins, context = deps_](platform::Run &current) {
        const uint64_t generation = current.generation();
        std::shared_ptr<const platform::PackageDatabase> packages;
        std::shared_ptr<NameClaims> claims;
        if (applications) {
            const auto application = [&](AppItem item) {
                platform::Dispatch::mainAsync([page, generation, item] {
                    if (page && page->listing_.isCurrent(generation)) {
                        page->lists_.append(UninstallLists::Applications, item);
                        page->model_->reload();
                        page->updateHeaderTitle();
                    }
                });
            };
            for (const std::string &folder : CommonUtilities::applicationPaths())
                AppListing::applicationsInPath(context, folder, application, &current.stopFlag());
            packages = std::make_shared<const platform::PackageDatabase>(
                platform::PackageDatabase::read(context.dpkgRoot, *context.catalog));
            claims = std::make_shared<NameClaims>();
            DesktopApplications::list(context, *packages, *claims, application, &current.stopFlag());
        }
        std::vector<AppItem> w, p;
        if (widgets)
            DesktopExtensions::widgets(context, [&w](AppItem item) { w.push_back(std::move(item)); });
        if (plugins)
            DesktopExtensions::plugins(context, [&p](AppItem item) { p.push_back(std::move(item)); });
        platform::Dispatch::mainAsync(
            [page, generation, w = std::move(w), p = std::move(p), widgets, plugins, packages, claims] {
                if (!page || !page->listing_.isCurrent(generation))
                    return;
                if (packages)
                    page->packages_ = packages;
                if (claims)
                    page->claims_ = claims;
                page->finishListing(w, p, widgets, plugins);
            });
    });
}

void UninstallerPage::finishListing(std::vector<AppItem> widgets, std::vector<AppItem> plugins, bool widgetsListed,
                                    bool pluginsListed)
{
    if (widgetsListed)
        for (AppItem &item : widgets)
            lists_.append(UninstallLists::Widgets, std::move(item));
    if (pluginsListed)
        for (AppItem &item : plugins)
            lists_.append(UninstallLists::Plugins, std::move(item));
    isScan_ = false;
    model_->reload();
    setControlsEnabled(true);
    updateHeaderTitle();
    changeSelectAllButtonState();
    emit listingFinished();
}

void UninstallerPage::updateHeaderTitle()
{
    model_->setAppNameTitle(lists_.headerTitle());
}

void UninstallerPage::sizeItem(const AppItem &item)
{
    const std::string path = item->sizePath.empty() ? item->path : item->sizePath;
    QPointer<UninstallerPage> page(this);
    // Each row's size is its own run: none supersedes another.
    platform::Run::global(std::make_shared<platform::Run>(),
                          [page, item, path, catalog = deps_.catalog, mounts = deps_.mounts](platform::Run &) {
                              const QString size = RelatedAppFilesScanner::getFileSizeItem(path, *catalog, *mounts);
                              platform::Dispatch::mainAsync([page, item, size] {
                                  item->size = size;
                                  if (page)
                                      page->model_->sizeChanged(item);
                              });
                          });
}

void UninstallerPage::segmentClickAction(int type)
{
    if (!searchBar_->text().isEmpty()) {
        const QSignalBlocker quiet(searchBar_);
        searchBar_->clear();
    }
    lists_.setType(type);
    typeSegment_->button(type)->setChecked(true);
    model_->reload();
    listViewTabel_->setRowNum(-1);
    updateHeaderTitle();
    changeSelectAllButtonState();
}

void UninstallerPage::controlTextDidChange(const QString &text)
{
    lists_.search(text);
    model_->reload();
    listViewTabel_->setRowNum(-1);
    updateHeaderTitle();
    changeSelectAllButtonState();
}

void UninstallerPage::selectAllButtonAction()
{
    if (isScan_)
        return;
    lists_.selectAll();
    model_->ticksChanged();
    changeSelectAllButtonState();
}

void UninstallerPage::clickButtonAction(CheckButtonCell *, const QModelIndex &index)
{
    if (isScan_ || index.row() < 0 || index.row() >= int(lists_.shownApps().size()))
        return;
    listViewTabel_->setRowNum(index.row());
    lists_.toggleTick(lists_.shownApps()[size_t(index.row())]);
    model_->ticksChanged();
    changeSelectAllButtonState();
}

void UninstallerPage::didClickTableColumn(int column)
{
    if (isScan_ || (column != UninstallTableModel::Size && column != UninstallTableModel::AppName))
        return;
    const bool descending = lists_.sort(column == UninstallTableModel::Size ? UninstallLists::SortColumn::Size
                                                                            : UninstallLists::SortColumn::Name);
    auto *header = static_cast<CustomHeaderCell *>(listViewTabel_->horizontalHeader());
    if (aTableColumn_ >= 0)
        header->setSortAscending(aTableColumn_, header->isAscending(aTableColumn_), 1);
    header->setSortAscending(column, !descending, 0);
    aTableColumn_ = column;
    model_->reload();
}

void UninstallerPage::setSelectAllImage(const QString &name)
{
    selectAllImage_ = name;
    selectAllBut_->setIcon(platform::Bundle::image(name));
}

void UninstallerPage::changeSelectAllButtonState()
{
    const int n = int(lists_.ticked().size());
    const int m = int(lists_.shownApps().size());
    uninstallButton_->setButtonEnabled(n > 0 && !isScan_);
    setSelectAllImage(n == 0 ? "checkbox-unsel" : n < m ? "checkbox-halfchecked" : "checkbox-checked");
    const QString text = lists_.countText();
    if (n == 0) {
        selectCountLabel_->setTextFormat(Qt::PlainText);
        selectCountLabel_->setText(text);
        return;
    }
    // The number of ticked items in the bold face, the rest as it is.
    const QString count = QString::number(n);
    const qsizetype at = text.indexOf(count);
    QFont boldFont = platform::fontWithName(CommonUtilities::getBoldFontName(), 14);
    boldFont.setBold(true);
    const QString html =
        text.left(at).toHtmlEscaped()
        + QStringLiteral("<span style=\"font-family:'%1'; font-size:14px; font-weight:bold; color:#333333;\">%2</span>")
              .arg(boldFont.family().toHtmlEscaped(), count)
        + text.mid(at + count.size()).toHtmlEscaped();
    selectCountLabel_->setTextFormat(Qt::RichText);
    selectCountLabel_->setText(html);
}

void UninstallerPage::uninstallAppButtonAction()
{
    if (isScan_ || lists_.ticked().empty())
        return;
    searchRelatedFiles(lists_.ticked());
}

void UninstallerPage::oneAppRemove(int row)
{
    if (isScan_ || row < 0 || row >= int(lists_.shownApps().size()))
        return;
    listViewTabel_->setRowNum(row);
    searchRelatedFiles({lists_.shownApps()[size_t(row)]});
}

// Sizing every related file may take a while: it runs on the global queue, the page held.
void UninstallerPage::searchRelatedFiles(std::vector<AppItem> applications)
{
    auto packages = packages_ ? packages_ : std::make_shared<const platform::PackageDatabase>();
    // What every other application and package names is never offered with these.
    // Bundles are listed apart from desktop entries: their names join the claims here.
    std::shared_ptr<const NameClaims> claims = claims_ ? claims_ : std::make_shared<const NameClaims>();
    for (const AppItem &listed : lists_.fullList(UninstallLists::Applications)) {
        if (listed->source != UninstallItem::Source::Bundle)
            continue;
        auto withBundles = std::make_shared<NameClaims>(*claims);
        for (const AppItem &bundle : lists_.fullList(UninstallLists::Applications))
            if (bundle->source == UninstallItem::Source::Bundle)
                for (const QString &word : bundle->matchWords)
                    withBundles->claim(word, bundle->owner);
        claims = withBundles;
        break;
    }
    uninstalling_ = applications;
    uninstallButton_->setButtonEnabled(false);
    setControlsEnabled(false);
    listViewTabel_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const std::shared_ptr<platform::Run> run = search_.start();
    QPointer<UninstallerPage> page(this);
    platform::Run::global(run, [page, applications, claims, packages, context = deps_](platform::Run &current) {
        std::vector<std::vector<AppItem>> groups;
        for (size_t i = 0; i < applications.size(); ++i) {
            if (current.isStopped())
                return;
            groups.push_back(
                RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*applications[i], context, *packages, *claims));
        }
        const uint64_t generation = current.generation();
        platform::Dispatch::mainAsync([page, generation, groups = std::move(groups)] {
            if (page && page->search_.isCurrent(generation))
                page->showRelatedFiles(groups);
        });
    });
}

void UninstallerPage::showRelatedFiles(std::vector<std::vector<AppItem>> groups)
{
    QApplication::restoreOverrideCursor();
    listViewTabel_->setEnabled(true);
    setControlsEnabled(true);
    changeSelectAllButtonState();
    relatedFilesWinController_.reset();
    relatedFilesWinController_ = std::make_unique<RelatedFilesWindow>(std::move(groups), deps_, view_->window());
    relatedFilesWinController_->setDelegate(this);
    emit relatedFilesReady();
    relatedFilesWinController_->runModal();
}

void UninstallerPage::completeCleanRelatedFiles()
{
    // An application whose own path remains (not everything could be removed) stays listed.
    std::vector<AppItem> removed;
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
