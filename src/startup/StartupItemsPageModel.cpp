/*
 * Holds the page's rows, ticks and current row, and sends every listing and store change through
 * LoginItemRegistry. start creates the watcher and lists once. Each watcher report calls refresh,
 * which reads on the global queue and hands the result through listings_ to merge. add, removeRow
 * and removeTicked change only the store, and their rows appear or vanish with the next listing.
 * Failures go through fail, which gives a refusal of the user's folder its own message before
 * emitting failed.
 */
#include "startup/StartupItemsPageModel.h"

#include "platform/DesktopEntry.h"
#include "platform/DisplayPath.h"
#include "startup/LoginItemRegistry.h"
#include "startup/LoginItemsWatcher.h"

#include <QDir>
#include <QPointer>
#include <QStringList>

#include <algorithm>

StartupItemsPageModel::StartupItemsPageModel(StartupItemsDeps deps, QObject *parent)
    : QObject(parent), registry_(std::make_shared<const LoginItemRegistry>(std::move(deps)))
{
}

StartupItemsPageModel::~StartupItemsPageModel()
{
    // listings_ is stopped first, since a run under way holds a pointer to it.
    listings_.stop();
}

const StartupItemsDeps &StartupItemsPageModel::deps() const
{
    return registry_->deps();
}

void StartupItemsPageModel::start()
{
    watcher_ = new LoginItemsWatcher(deps(), this);
    connect(watcher_, &LoginItemsWatcher::loginItemsListDidChange, this, &StartupItemsPageModel::refresh);
    refresh();
}

void StartupItemsPageModel::refresh()
{
    // A QPointer lets deliver tell whether the model still exists when the listing finishes.
    const QPointer<StartupItemsPageModel> self(this);
    // The lambda captures the registry by shared pointer and the model only through self, never
    // through a raw this.
    platform::Run::global(listings_.start(), [self, slot = &listings_, registry = registry_](platform::Run &run) {
        // A failed read counts as an empty list.
        const auto entries = registry->allLoginItems(run.stopFlag());
        std::vector<LoginItemList::Item> listing = LoginItemList::itemsFor(entries.value_or(std::vector<LoginItem>{}));
        slot->deliver(run, self, [self, listing = std::move(listing)] { self->merge(listing); });
    });
}

void StartupItemsPageModel::merge(const std::vector<LoginItemList::Item> &listing)
{
    list_.merge(listing);
    // A current row beyond the new list becomes -1; for example, row 4 after a 3-row listing. A
    // row still in range stays, even if a different item now sits there.
    if (currentRow_ >= rowCount())
        currentRow_ = -1;
    emit rowsChanged();
}

void StartupItemsPageModel::setCurrentRow(int row)
{
    // The same row again emits nothing, so repeated presses do not repaint.
    if (row == currentRow_)
        return;
    currentRow_ = row;
    emit currentRowChanged();
}

void StartupItemsPageModel::toggleTick(int row)
{
    setCurrentRow(row);
    // setCurrentRow has already run, even for a row out of range.
    if (row < 0 || row >= rowCount())
        return;
    list_.toggleTick(size_t(row));
    emit ticksChanged();
}

void StartupItemsPageModel::tickAllOrNone()
{
    // Compares counts: 3 of 3 ticked clears the ticks, while 2 of 3 ticks every row. With no rows,
    // 0 == 0 clears.
    if (list_.deleteItems().size() == list_.allItems().size())
        list_.clearTicks();
    else
        list_.tickAll();
    emit ticksChanged();
}

QString StartupItemsPageModel::headerBoxImage() const
{
    switch (list_.tickState()) {
    case LoginItemList::NoneTicked:
        return QStringLiteral("checkbox-unsel");
    case LoginItemList::AllTicked:
        return QStringLiteral("checkbox-checked");
    case LoginItemList::SomeTicked:
        break;
    }
    return QStringLiteral("checkbox-halfchecked");
}

QString StartupItemsPageModel::chooserFolder() const
{
    std::vector<std::string> folders = platform::DesktopEntry::applicationFolders();
    // Rotates by one, so folders A, B, C are tried as B, C, A.
    std::rotate(folders.begin(), folders.begin() + 1, folders.end());
    for (const std::string &folder : folders)
        if (QDir(platform::displayPath(folder)).exists())
            return platform::displayPath(folder);
    return QDir::homePath();
}

void StartupItemsPageModel::add(const std::string &path)
{
    const QUrl url = autostartFileUrl(path);
    // Compared by autostartPath of the URL, so choosing a file already listed adds nothing and
    // reports nothing.
    if (list_.contains(autostartPath(url)))
        return;
    if (const platform::PathError error = registry_->addLoginItemWithURL(url, false))
        fail(tr("The item could not be added to the startup items."), {autostartPath(url)}, error);
}

void StartupItemsPageModel::removeRow(int row)
{
    setCurrentRow(row);
    if (row < 0 || row >= rowCount())
        return;
    // The store is asked by path and looks the item up in a fresh listing, not at this row's
    // index.
    const std::string path = list_.allItems()[size_t(row)]->path;
    if (const platform::PathError error = registry_->removeLoginItemWithPath(path))
        fail(tr("The startup item could not be removed."), {path}, error);
}

void StartupItemsPageModel::removeTicked()
{
    const std::vector<LoginItemList::Item> ticked = list_.deleteItems();
    std::vector<std::string> failed;
    // Stays unset unless a failure is a refusal; the last refusal wins.
    platform::PathError refused;
    for (const LoginItemList::Item &item : ticked) {
        if (const platform::PathError error = registry_->removeLoginItemWithPath(item->path)) {
            failed.push_back(item->path);
            if (isRefusal(error))
                refused = error;
        }
    }
    // Ticks are cleared whether or not any removal failed.
    list_.clearTicks();
    emit ticksChanged();
    if (!failed.empty())
        fail(tr("Some startup items could not be removed."), failed, refused);
}

bool StartupItemsPageModel::isRefusal(const platform::PathError &error) const
{
    // A refusal needs both the autostartFolderRefused code and the user's own folder as the
    // error's path.
    return error.error == autostartFolderRefused && error.path == deps().folders.user;
}

// A change that did not happen is said, never shown as done: the folder may be read-only, not
// the user's own, or the entry changed since it was listed.
void StartupItemsPageModel::fail(const QString &message, const std::vector<std::string> &paths,
                                 const platform::PathError &error)
{
    if (isRefusal(error)) {
        emit failed(tr("Startup items are changed only in your own autostart folder."),
                    tr("%1 is a system autostart folder or belongs to another user, so nothing was changed.")
                        .arg(platform::displayPath(deps().folders.user)));
        return;
    }
    QStringList shown;
    for (const std::string &path : paths)
        shown << platform::displayPath(path);
    // The failed paths go one per line into the detail.
    emit failed(message, shown.join('\n'));
}
