#pragma once

#include "platform/Run.h"
#include "startup/LoginItemList.h"
#include "startup/StartupItemsDeps.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class LoginItemRegistry;
class LoginItemsWatcher;

// What the Startup Items page decides, without a widget: the listings (read on the global
// queue, the latest one only merged) and the one that follows every change of the autostart
// folders, the rows and their ticks, the row last clicked, when Remove takes clicks and what
// the header box shows, what adding and removing ask of the store, and what a failure says.
// The rows change only when a listing arrives, also after the model's own additions and
// removals. The page shows it and passes the user's actions on.
class StartupItemsPageModel : public QObject {
    Q_OBJECT
public:
    explicit StartupItemsPageModel(StartupItemsDeps deps = {}, QObject *parent = nullptr);
    ~StartupItemsPageModel() override;

    const StartupItemsDeps &deps() const;

    // --- Listing ---
    // Starts following the autostart folders and lists once.
    void start();
    // Lists afresh; a listing still under way is dropped.
    void refresh();

    // --- The rows ---
    const LoginItemList &items() const { return list_; }
    int rowCount() const { return int(list_.allItems().size()); }
    // The row the list fills: the first until the user clicks one, none once a listing has
    // taken it away.
    int currentRow() const { return currentRow_; }
    void setCurrentRow(int row);
    // A row's tick box, which also makes it the current row.
    void toggleTick(int row);
    // The header box: ticks every row unless every one is ticked, then clears them.
    void tickAllOrNone();
    // "checkbox-unsel", "checkbox-halfchecked" or "checkbox-checked", for the header box.
    QString headerBoxImage() const;
    bool canRemove() const { return list_.tickState() != LoginItemList::NoneTicked; }

    // --- Changes; each row comes or goes with the listing that follows ---
    // Where the chooser of Add opens: the first system applications folder that exists, then
    // the user's own, else home.
    QString chooserFolder() const;
    // Adds the chosen file, never hidden, unless a row already has it.
    void add(const std::string &path);
    // A row's own remove button, which also makes it the current row.
    void removeRow(int row);
    // Remove: every ticked row, in ticking order; the ticks are cleared.
    void removeTicked();

signals:
    // A listing was merged: the rows, their ticks and the current row may have changed.
    void rowsChanged();
    // The ticks changed, and with them the header box and Remove.
    void ticksChanged();
    void currentRowChanged();
    // A change that did not happen, in words.
    void failed(const QString &message, const QString &detail);

private:
    void merge(const std::vector<LoginItemList::Item> &listing);
    void fail(const QString &message, const std::vector<std::string> &paths, const platform::PathError &error);
    // Whether a change was refused because the user's autostart folder is not theirs alone.
    bool isRefusal(const platform::PathError &error) const;

    std::shared_ptr<const LoginItemRegistry> registry_;
    LoginItemList list_;
    int currentRow_ = 0;
    LoginItemsWatcher *watcher_ = nullptr;
    platform::RunSlot listings_;
};
