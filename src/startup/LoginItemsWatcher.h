#pragma once

#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

// Reports changes of the login items: entries added, removed or rewritten in the user's or
// the system's autostart folders, also when a folder itself appears later. A burst of changes (an editor's save,
// our own add) gives one report, 200 ms after the last of them, on the main thread.
class LoginItemsWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int mergeMilliseconds = 200;

    explicit LoginItemsWatcher(QObject *parent = nullptr);

signals:
    void loginItemsListDidChange();

private:
    void somethingChanged();
    void watch();

    QFileSystemWatcher *watcher_;
    QTimer *merge_;
};
