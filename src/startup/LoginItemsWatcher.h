#pragma once

#include "startup/AutostartEntries.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QFileSystemWatcher;
struct StartupItemsDeps;

namespace platform {
class Clock;
}

// Reports changes of the login items: entries added, removed or rewritten in the user's or
// the system's autostart folders, also when a folder itself appears later. A burst of changes (an editor's save,
// our own add) gives one report, 200 ms after the last of them, on the main thread.
class LoginItemsWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int mergeMilliseconds = 200;

    explicit LoginItemsWatcher(const StartupItemsDeps &deps, QObject *parent = nullptr);

signals:
    void loginItemsListDidChange();

private:
    void somethingChanged();
    // Reports once the changes have been quiet for the merge time, looking again in `ms`.
    void reportWhenQuiet(int ms);
    void watch();

    AutostartFolders folders_;
    std::shared_ptr<platform::Clock> clock_;
    QFileSystemWatcher *watcher_;
    qint64 lastChange_ = 0;
    bool waiting_ = false;
};
