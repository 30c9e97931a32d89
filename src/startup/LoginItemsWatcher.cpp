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

// The folder and each entry in it (an entry rewritten in place changes no folder); while the
// folder is missing, the nearest folder above it, to see it appear.
void LoginItemsWatcher::watch()
{
    if (const QStringList old = watcher_->files() + watcher_->directories(); !old.isEmpty())
        watcher_->removePaths(old);
    QString folder = platform::displayPath(LIAEAutostartFolder());
    QDir dir(folder);
    if (dir.exists()) {
        watcher_->addPath(folder);
        for (const QString &name : dir.entryList({"*.desktop"}, QDir::Files))
            watcher_->addPath(dir.filePath(name));
        return;
    }
    while (!QDir(folder).exists() && folder.lastIndexOf('/') > 0)
        folder.truncate(folder.lastIndexOf('/'));
    watcher_->addPath(QDir(folder).exists() ? folder : QStringLiteral("/"));
}
