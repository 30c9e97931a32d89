#pragma once

#include "platform/Run.h"
#include "uninstaller/UninstallLists.h"
#include "uninstaller/UninstallerDeps.h"

#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class PackageDatabase;
}
class NameClaims;

// What the Uninstaller's page decides, without a widget: the listing run and its rows per type
// (applications, widgets, plug-ins), the type shown and the search, the ticks and the sorting,
// when Uninstall, refresh and the type segments take clicks, the header and count texts, the
// sizing of the rows drawn, and the related-files search that opens an uninstall. The page
// shows it and passes the user's actions on; its signals say what to show again.
class UninstallerPageModel : public QObject {
    Q_OBJECT
public:
    using Type = UninstallLists::Type;
    using SortColumn = UninstallLists::SortColumn;

    // Applications found are handed to the page in batches of at most this many.
    static constexpr size_t listingBatch = 32;

    explicit UninstallerPageModel(UninstallerDeps deps = {}, QObject *parent = nullptr);
    ~UninstallerPageModel() override;

    const UninstallerDeps &deps() const { return deps_; }
    const UninstallLists &lists() const { return lists_; }

    // --- Listing ---
    // Lists every type afresh: applications are appended as they are found, widgets and
    // plug-ins come together at the end.
    void listAllTypes();
    // Lists the shown type afresh; ignored while a listing or a related-files search runs.
    void refresh();
    bool isListing() const { return listing_; }
    // The type segments and refresh take clicks: nothing is listed or searched.
    bool controlsEnabled() const { return !listing_ && !searching_; }

    // --- The rows shown ---
    int rowCount() const { return int(lists_.shownApps().size()); }
    AppItem row(int row) const;
    // Shows another type; the search text is dropped.
    void showType(int type);
    void search(const QString &text);
    // The tick of a row, the header box, the order: ignored while a listing runs.
    void toggleTick(int row);
    void selectAll();
    void sortBy(SortColumn column);
    QString headerTitle() const { return lists_.headerTitle(); }
    QString countText() const { return lists_.countText(); }
    int tickedCount() const { return int(lists_.ticked().size()); }
    // "checkbox-unsel", "checkbox-halfchecked" or "checkbox-checked", for the header box.
    QString headerBoxImage() const;
    bool canUninstall() const { return tickedCount() > 0 && !listing_ && !searching_; }
    // Sizes a drawn row's item: one worker at a time goes through the items asked for, in
    // the order asked, however fast rows are drawn.
    void requestSize(const AppItem &item);

    // --- Uninstall ---
    // Searches the related files of the ticked items, or of one row, on the global queue;
    // ignored while a listing or a search runs.
    void uninstallTicked();
    void uninstallRow(int row);
    bool isSearching() const { return searching_; }
    // The uninstall's window ended: what is gone leaves the lists, what remains stays.
    void uninstallEnded();

signals:
    // Rows first..last are about to be added at the end of the rows shown, and were added.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    // The rows shown were replaced (another type, a search, a sort, an uninstall, a listing).
    void rowsReset();
    // The ticks, the counts or the header texts changed.
    void countsChanged();
    void sizeChanged(const AppItem &item);
    // A listing or a search began or ended: what takes clicks changed.
    void stateChanged();
    void listingFinished();
    // A sort was made: the column and whether it put the largest or last first.
    void sorted(SortColumn column, bool descending);
    // The groups of the uninstall to confirm: each chosen item first, then its related files.
    void relatedFilesFound(const std::vector<std::vector<AppItem>> &groups);

private:
    void list(std::vector<int> types);
    void appendApplications(const std::vector<AppItem> &found);
    void finishListing(const std::vector<AppItem> &widgets, const std::vector<AppItem> &plugins, bool widgetsListed,
                       bool pluginsListed);
    void sizeWaiting();
    void searchRelatedFiles(std::vector<AppItem> applications);

    UninstallerDeps deps_;
    UninstallLists lists_;
    bool listing_ = false;
    bool searching_ = false;
    platform::RunSlot listings_;
    platform::RunSlot searches_;
    platform::RunSlot sizings_;
    std::deque<AppItem> waitingSizes_;
    bool sizing_ = false;
    // The package database and the names claimed at the last listing of applications.
    std::shared_ptr<const platform::PackageDatabase> packages_;
    std::shared_ptr<const NameClaims> claims_;
    // The applications of the running uninstall.
    std::vector<AppItem> uninstalling_;
};
