#include "startup/LoginItemsWatcher.h"

#include "startup/AutostartEntries.h"
#include "platform/DisplayPath.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QTimer>

LoginItemsWatcher::LoginItemsWatcher(QObject *parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), merge_(new QTimer(this))
{
    merge_->setSingleShot(true);
    merge_->setInterval(mergeMilliseconds);
    connect(merge_, &QTimer::timeout, this, [this] {
        watch();
        emit loginItemsListDidChange();
    });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &LoginItemsWatcher::somethingChanged);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &LoginItemsWatcher::somethingChanged);
    watch();
}

void LoginItemsWatcher::somethingChanged()
{
    merge_->start();
}

// Each autostart folder and each entry in it (an entry rewritten in place changes no folder);
// for a folder that is missing, the nearest folder above it, to see it appear.
void LoginItemsWatcher::watch()
{
    if (const QStringList old = watcher_->files() + watcher_->directories(); !old.isEmpty())
        watcher_->removePaths(old);
    const AutostartFolders folders = autostartFolders();
    std::vector<std::string> all{folders.user};
    all.insert(all.end(), folders.system.begin(), folders.system.end());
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
        while (!QDir(folder).exists() && folder.lastIndexOf('/') > 0)
            folder.truncate(folder.lastIndexOf('/'));
        paths << (QDir(folder).exists() ? folder : QStringLiteral("/"));
    }
    paths.removeDuplicates();
    watcher_->addPaths(paths);
}
