/*
 * Drives the Uninstaller page without widgets. list() starts a listing worker whose results come
 * back to the main thread through listings_, and appendApplications and finishListing fold them
 * into lists_ and emit the signals the page redraws by. Ticks, sorting, search and type changes
 * act on lists_ directly, and the first three are refused while listing_ is set. requestSize
 * queues items for one sizing worker at a time. searchRelatedFiles runs the related-files scan
 * with the package database and name claims kept from the last application listing, and
 * uninstallEnded then drops only the recorded items whose path is gone.
 */
#include "uninstaller/UninstallerPageModel.h"

#include "platform/PackageDatabase.h"
#include "shared/StandardPlaces.h"
#include "uninstaller/AppListing.h"
#include "uninstaller/DesktopApplications.h"
#include "uninstaller/DesktopExtensions.h"
#include "uninstaller/NameClaims.h"
#include "uninstaller/RelatedAppFilesScanner.h"

#include <QPointer>

#include <algorithm>
#include <sys/stat.h>

namespace {

// Uses lstat, so a symlink that remains counts as remaining even when its target is gone; any
// lstat failure, not only a missing path, reads as removed.
bool pathRemains(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool contains(const std::vector<int> &types, int type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

UninstallerPageModel::UninstallerPageModel(UninstallerDeps deps, QObject *parent)
    : QObject(parent), deps_(std::move(deps))
{
}

// Asks each of the three worker slots to stop before the members they deliver into are destroyed.
UninstallerPageModel::~UninstallerPageModel()
{
    listings_.stop();
    searches_.stop();
    sizings_.stop();
}

AppItem UninstallerPageModel::row(int row) const
{
    // A row out of range, negative included, gives a null AppItem, which toggleTick and
    // uninstallRow treat as nothing to do.
    return row >= 0 && row < rowCount() ? lists_.shownApps()[size_t(row)] : nullptr;
}

void UninstallerPageModel::listAllTypes()
{
    list({UninstallLists::Applications, UninstallLists::Widgets, UninstallLists::Plugins});
}

void UninstallerPageModel::refresh()
{
    // Only the type shown is cleared and listed again, and nothing happens while a listing or
    // related-files search runs.
    if (controlsEnabled())
        list({lists_.appsType()});
}

// Applications are handed over in batches as they are found, the bundles before the package
// database is read; widgets and plug-ins arrive together at the end, while the type segments
// are held.
void UninstallerPageModel::list(std::vector<int> types)
{
    // Each listed type is cleared and the page reset first, so the batches appended later start
    // from an empty list.
    for (int type : types)
        lists_.clear(type);
    listing_ = true;
    emit rowsReset();
    emit countsChanged();
    emit stateChanged();
    const std::shared_ptr<platform::Run> run = listings_.start();
    // self is handed to every delivery, so a delivery can tell whether the model still exists.
    const QPointer<UninstallerPageModel> self(this);
    const bool applications = contains(types, UninstallLists::Applications);
    const bool widgets = contains(types, UninstallLists::Widgets);
    const bool plugins = contains(types, UninstallLists::Plugins);
    // deps_ is copied into the worker as context, so the worker reads its own copy of the
    // dependencies rather than the member.
    platform::Run::global(run, [this, self, applications, widgets, plugins, context = deps_](platform::Run &worker) {
        std::shared_ptr<const platform::PackageDatabase> packages;
        std::shared_ptr<NameClaims> claims;
        if (applications) {
            std::vector<AppItem> batch;
            // Sends the batch collected so far by moving it into the delivered lambda; clear()
            // then leaves the moved-from vector empty for the next items.
            const auto handOver = [&] {
                if (!batch.empty())
                    listings_.deliver(worker, self, [this, found = std::move(batch)] { appendApplications(found); });
                batch.clear();
            };
            const auto application = [&](AppItem item) {
                batch.push_back(std::move(item));
                // A full batch goes at once: with listingBatch 32, 70 bundles arrive as 32 and 32
                // here, and the last 6 go with the handOver after the folders.
                if (batch.size() == listingBatch)
                    handOver();
            };
            for (const std::string &folder : StandardPlaces::applicationFolders())
                AppListing::applicationsInPath(context, folder, application, &worker.stopFlag());
            // Bundles left over are sent before the package database is read, so they can show
            // while it loads.
            handOver();
            // The database and the claims are made only when applications are listed; otherwise
            // both stay null.
            packages = platform::PackageDatabase::shared(context.dpkgRoot, *context.catalog);
            claims = std::make_shared<NameClaims>();
            DesktopApplications::list(context, *packages, *claims, application, &worker.stopFlag());
            handOver();
        }
        // Widgets and plug-ins are gathered in full on the worker and delivered once, with the end
        // of the listing.
        std::vector<AppItem> w, p;
        if (widgets)
            DesktopExtensions::widgets(context, [&w](AppItem item) { w.push_back(std::move(item)); });
        if (plugins)
            DesktopExtensions::plugins(context, [&p](AppItem item) { p.push_back(std::move(item)); });
        // packages and claims replace the stored ones only when this listing made them, so a
        // widgets-only refresh keeps the application listing's database and claims.
        listings_.deliver(worker, self, [this, w = std::move(w), p = std::move(p), widgets, plugins, packages, claims] {
            if (packages)
                packages_ = packages;
            if (claims)
                claims_ = claims;
            finishListing(w, p, widgets, plugins);
        });
    });
}

void UninstallerPageModel::appendApplications(const std::vector<AppItem> &found)
{
    // Counts first how many found items the current type and search would show, so the exact range
    // is announced before the rows exist: with 10 rows shown and 3 of 5 found shown, rows 10 to 12
    // are announced.
    const int shown = int(std::count_if(found.begin(), found.end(), [this](const AppItem &item) {
        return lists_.wouldShow(UninstallLists::Applications, item);
    }));
    const int first = rowCount();
    // Nothing is announced when no found item would show; countsChanged still goes out below.
    if (shown > 0)
        emit rowsAboutToBeAppended(first, first + shown - 1);
    for (const AppItem &item : found)
        lists_.append(UninstallLists::Applications, item);
    if (shown > 0)
        emit rowsAppended();
    emit countsChanged();
}

void UninstallerPageModel::finishListing(const std::vector<AppItem> &widgets, const std::vector<AppItem> &plugins,
                                         bool widgetsListed, bool pluginsListed)
{
    // Decided before appending: the rows shown change only if the type shown is one just listed,
    // as applications already arrived through appendApplications.
    const bool shownChanges = (widgetsListed && lists_.appsType() == UninstallLists::Widgets)
                              || (pluginsListed && lists_.appsType() == UninstallLists::Plugins);
    if (widgetsListed)
        for (const AppItem &item : widgets)
            lists_.append(UninstallLists::Widgets, item);
    if (pluginsListed)
        for (const AppItem &item : plugins)
            lists_.append(UninstallLists::Plugins, item);
    // listing_ is cleared before the signals, so handlers of stateChanged and listingFinished see
    // the controls enabled again.
    listing_ = false;
    if (shownChanges)
        emit rowsReset();
    emit countsChanged();
    emit stateChanged();
    emit listingFinished();
}

void UninstallerPageModel::showType(int type)
{
    lists_.setType(type);
    emit rowsReset();
    emit countsChanged();
}

void UninstallerPageModel::search(const QString &text)
{
    lists_.search(text);
    emit rowsReset();
    emit countsChanged();
}

void UninstallerPageModel::toggleTick(int row)
{
    // A row out of range or a tick during a listing is ignored.
    const AppItem item = this->row(row);
    if (listing_ || !item)
        return;
    lists_.toggleTick(item);
    emit countsChanged();
}

void UninstallerPageModel::selectAll()
{
    if (listing_)
        return;
    lists_.selectAll();
    emit countsChanged();
}

void UninstallerPageModel::sortBy(SortColumn column)
{
    if (listing_)
        return;
    // sort returns the direction it chose, which is passed on so the page can mark the column.
    const bool descending = lists_.sort(column);
    emit rowsReset();
    emit sorted(column, descending);
}

QString UninstallerPageModel::headerBoxImage() const
{
    // n is compared with the rows shown: 0 ticked gives unsel, 2 of 5 halfchecked, 5 of 5 checked;
    // any n at or above rowCount gives checked.
    const int n = tickedCount();
    if (n == 0)
        return QStringLiteral("checkbox-unsel");
    return n < rowCount() ? QStringLiteral("checkbox-halfchecked") : QStringLiteral("checkbox-checked");
}

void UninstallerPageModel::requestSize(const AppItem &item)
{
    // Requests made while a worker runs only wait in the queue; an item asked for twice is queued
    // and sized twice.
    waitingSizes_.push_back(item);
    if (!sizing_)
        sizeWaiting();
}

// One worker sizes what waits; the next starts only once the main thread has taken every size
// of this one, so no size is dropped as superseded.
void UninstallerPageModel::sizeWaiting()
{
    // Takes every waiting item and empties the queue, so requests made during this run form the
    // next one.
    std::vector<AppItem> items(waitingSizes_.begin(), waitingSizes_.end());
    waitingSizes_.clear();
    sizing_ = true;
    const std::shared_ptr<platform::Run> run = sizings_.start();
    const QPointer<UninstallerPageModel> self(this);
    platform::Run::global(run, [this, self, items = std::move(items), catalog = deps_.catalog,
                                mounts = deps_.mounts](platform::Run &worker) {
        for (const AppItem &item : items) {
            // A stop ends the loop between items; sizes already delivered stay.
            if (worker.isStopped())
                return;
            // sizePath, when set, is measured instead of the item's own path.
            const std::string &path = item->sizePath.empty() ? item->path : item->sizePath;
            const QString size = RelatedAppFilesScanner::getFileSizeItem(path, *catalog, *mounts);
            // Each size is delivered as soon as it is known, so rows update one at a time.
            sizings_.deliver(worker, self, [this, item, size] {
                item->size = size;
                emit sizeChanged(item);
            });
        }
        // Sent after all the sizes: sizing_ is cleared and the next worker started only here,
        // which keeps one worker at a time.
        sizings_.deliver(worker, self, [this] {
            sizing_ = false;
            if (!waitingSizes_.empty())
                sizeWaiting();
        });
    });
}

void UninstallerPageModel::uninstallTicked()
{
    if (!canUninstall())
        return;
    searchRelatedFiles(lists_.ticked());
}

void UninstallerPageModel::uninstallRow(int row)
{
    const AppItem item = this->row(row);
    if (!controlsEnabled() || !item)
        return;
    // A single row goes even when it is not ticked, gated by controlsEnabled rather than
    // canUninstall.
    searchRelatedFiles({item});
}

// Sizing every related file may take a while: it runs on the global queue, the page held.
void UninstallerPageModel::searchRelatedFiles(std::vector<AppItem> applications)
{
    // Before any application listing, an empty database and empty claims are used.
    auto packages = packages_ ? packages_ : std::make_shared<const platform::PackageDatabase>();
    // What every other application and package names is never offered with these.
    // Bundles are listed apart from desktop entries: their names join the claims here.
    std::shared_ptr<const NameClaims> claims = claims_ ? claims_ : std::make_shared<const NameClaims>();
    const std::vector<AppItem> &listed = lists_.fullList(UninstallLists::Applications);
    if (std::any_of(listed.begin(), listed.end(),
                    [](const AppItem &item) { return item->source == UninstallItem::Source::Bundle; })) {
        // Works on a copy, so claims_ stays as the listing left it and bundle words join only this
        // search's claims.
        auto withBundles = std::make_shared<NameClaims>(*claims);
        for (const AppItem &bundle : listed)
            if (bundle->source == UninstallItem::Source::Bundle)
                for (const QString &word : bundle->matchWords)
                    withBundles->claim(word, bundle->owner);
        claims = withBundles;
    }
    // uninstalling_ records what uninstallEnded checks later; searching_ holds the controls until
    // the groups arrive.
    uninstalling_ = applications;
    searching_ = true;
    emit stateChanged();
    emit countsChanged();
    const std::shared_ptr<platform::Run> run = searches_.start();
    const QPointer<UninstallerPageModel> self(this);
    platform::Run::global(run, [this, self, applications, claims, packages, context = deps_](platform::Run &worker) {
        std::vector<std::vector<AppItem>> groups;
        // One group per application, in the order given.
        for (const AppItem &application : applications) {
            // A stop between applications ends the search with nothing delivered.
            if (worker.isStopped())
                return;
            groups.push_back(
                RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*application, context, *packages, *claims));
        }
        searches_.deliver(worker, self, [this, groups = std::move(groups)] {
            searching_ = false;
            emit stateChanged();
            emit countsChanged();
            emit relatedFilesFound(groups);
        });
    });
}

void UninstallerPageModel::uninstallEnded()
{
    // An application whose own path remains (not everything could be removed) stays listed.
    std::vector<AppItem> removed;
    // Only items whose path no longer exists leave the lists; the record is then cleared, so a
    // second call removes nothing.
    for (const AppItem &item : uninstalling_)
        if (!pathRemains(item->path))
            removed.push_back(item);
    uninstalling_.clear();
    lists_.removeItems(removed);
    emit rowsReset();
    emit countsChanged();
}
