#pragma once

#include "internet/BrowserNode.h"
#include "internet/InternetCleanupDeps.h"
#include "internet/RunningBrowsers.h"
#include "platform/Run.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What Internet Cleanup does, without its page: the running-browser check before a scan and
// before a cleaning (asking the user, ending the browsers and waiting for them), the scan on
// the global queue, and the cleaning walk. The scan and the wait are runs, which a quit
// stops. Main thread only; the page shows its signals.
class InternetCleanup : public QObject {
    Q_OBJECT
public:
    explicit InternetCleanup(InternetCleanupDeps deps, QObject *parent = nullptr);

    const BrowserList &browsers() const { return browsers_; }
    bool canLeave() const { return isCanClick_; }
    bool isScanning() const { return scanning_; }
    // What the last cleaning left and why, one line each; empty when it cleaned everything.
    const QStringList &left() const { return left_; }
    const platform::RunSlot &scans() const { return scans_; }
    const platform::RunSlot &waits() const { return waits_; }

    // The Scan action: closes running browsers on the user's word, then scans.
    void checkOpenBrowser();
    // The Clean action: closes the ticked browsers that run on the user's word, then cleans.
    void cleanButtonAction();

signals:
    void scanStarted();
    void scanEnded();
    void cleaned();

private:
    void scanBrowsers();
    void cleanBrowserFiles(const QStringList &stillRunning);
    // Ends the browsers and calls `then` on the main thread, with the names of those still
    // running, once they are gone or the wait is over.
    void endAndThen(const RunningBrowsers &browsers, std::function<void(const QStringList &)> then);
    std::vector<platform::RunningApplication> running() const;

    std::shared_ptr<const InternetCleanupDeps> deps_;
    BrowserList browsers_;
    KindRules::Home home_;
    QStringList left_;
    bool isCanClick_ = true;
    bool scanning_ = false;
    platform::RunSlot scans_;
    platform::RunSlot waits_;
};
