/*
 * Follows the autostart folders with a QFileSystemWatcher and turns its directory and file signals
 * into one loginItemsListDidChange per burst. somethingChanged stamps each change, and waiting_
 * keeps at most one delayed check pending. reportWhenQuiet re-arms that check until
 * mergeMilliseconds have passed since the last stamp, then rebuilds the watch list and emits. The
 * injected clock supplies both now() and the delayed call.
 */
#include "startup/LoginItemsWatcher.h"

#include "platform/DisplayPath.h"
#include "startup/StartupItemsDeps.h"

#include <QDir>
#include <QFileSystemWatcher>

LoginItemsWatcher::LoginItemsWatcher(const StartupItemsDeps &deps, QObject *parent)
    : QObject(parent), folders_(deps.folders), clock_(deps.clock), watcher_(new QFileSystemWatcher(this))
{
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &LoginItemsWatcher::somethingChanged);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &LoginItemsWatcher::somethingChanged);
    watch();
}

void LoginItemsWatcher::somethingChanged()
{
    lastChange_ = clock_->now();
    if (!waiting_) {
        waiting_ = true;
        reportWhenQuiet(mergeMilliseconds);
    }
}

void LoginItemsWatcher::reportWhenQuiet(int ms)
{
    clock_->after(ms, this, [this] {
        // For example, a change at 0 ms arms a 200 ms check, and another arrives at 150 ms. At 200
        // ms the quiet time is 50, so the check waits 150 more and reports at 350.
        if (const qint64 quiet = clock_->now() - lastChange_; quiet < mergeMilliseconds) {
            reportWhenQuiet(int(mergeMilliseconds - quiet));
            return;
        }
        waiting_ = false;
        // The watch list is rebuilt before emitting, so new entries get watched and a folder that
        // has appeared replaces its parent.
        watch();
        emit loginItemsListDidChange();
    });
}

// Each autostart folder and each entry in it (an entry rewritten in place changes no folder);
// for a folder that is missing, the nearest folder above it, to see it appear.
void LoginItemsWatcher::watch()
{
    // Starts from an empty watch set, so entries that were deleted stop being watched.
    if (const QStringList old = watcher_->files() + watcher_->directories(); !old.isEmpty())
        watcher_->removePaths(old);
    std::vector<std::string> all{folders_.user};
    all.insert(all.end(), folders_.system.begin(), folders_.system.end());
    QStringList paths;
    for (const std::string &path : all) {
        QString folder = platform::displayPath(path);
        QDir dir(folder);
        if (dir.exists()) {
            paths << folder;
            for (const QString &name : dir.entryList({"*.desktop"}, QDir::Files))
                paths << dir.filePath(name);
            continue;
        }
        // Walks up one path component at a time. It stops while lastIndexOf is still above 0, and
        // "/" is the last resort.
        while (!QDir(folder).exists() && folder.lastIndexOf('/') > 0)
            folder.truncate(folder.lastIndexOf('/'));
        paths << (QDir(folder).exists() ? folder : QStringLiteral("/"));
    }
    // Several missing folders can share the same nearest parent.
    paths.removeDuplicates();
    watcher_->addPaths(paths);
}
