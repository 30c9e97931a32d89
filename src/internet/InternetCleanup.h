#pragma once

#include "internet/BrowserNode.h"
#include "internet/BrowserScan.h"
#include "internet/RunningBrowsers.h"
#include "platform/RunningApplications.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What Internet Cleanup does, without its page: the running-browser check before a scan and
// before a cleaning (asking the user, ending the browsers and waiting for them), the scan on
// the global queue, and the cleaning walk. Main thread only; the page shows its signals.
class InternetCleanup : public QObject {
    Q_OBJECT
public:
    struct Seams {
        std::function<BrowserScan::Sources()> scanSources = BrowserScan::Sources::current;
        std::function<std::vector<platform::RunningApplication>()> running;
        // The live holders of these profile locks (see RunningBrowsers::holder).
        std::function<std::vector<platform::RunningApplication>(const std::vector<ProfileLock> &)> holders;
        // Shows the prompt with the note; true when the user chose Close.
        std::function<bool(const QString &note)> askClose;
        // Asks the application to end (the default signal), only while the pid still names it.
        std::function<platform::RunningApplications::Quit(const platform::RunningApplication &)> end;
        // Whether the application is still running; asked from a worker.
        std::function<bool(const platform::RunningApplication &)> isRunning;
        std::function<bool(const std::string &folder)> writable;
        std::function<void()> safariNotice;
        // How long ended browsers are waited for before going on regardless.
        int waitMs = 5000;

        // This machine's running applications, signals and folders; the page adds the
        // prompt and the notice.
        static Seams real();
        // Holders looked for under this /proc and with this host name.
        static std::function<std::vector<platform::RunningApplication>(const std::vector<ProfileLock> &)>
        lockHolders(const std::string &procRoot, const std::string &hostName);
    };

    explicit InternetCleanup(Seams seams, QObject *parent = nullptr);

    const BrowserList &browserArr() const { return browserArr_; }
    bool isCanClick() const { return isCanClick_; }
    bool isScanning() const { return scanning_; }
    // What the last cleaning left and why, one line each; empty when it cleaned everything.
    const QStringList &left() const { return left_; }

    // The Scan action: closes running browsers on the user's word, then scans.
    void checkOpenBrowser();
    // The Clean action: closes the ticked browsers that run on the user's word, then cleans.
    void cleanButtonAction();

signals:
    void scanStarted();
    void scanEnded();
    void cleaned();

private:
    void getBrowserArr();
    void cleanBrowserFiles(const QStringList &stillRunning);
    // Ends the browsers and calls `then` on the main thread, with the names of those still
    // running, once they are gone or the wait is over.
    void endAndThen(const RunningBrowsers &browsers, std::function<void(const QStringList &)> then);
    std::vector<platform::RunningApplication> running() const;

    Seams seams_;
    BrowserList browserArr_;
    KindRules::Home home_;
    QStringList left_;
    bool isCanClick_ = true;
    bool scanning_ = false;
    uint64_t generation_ = 0;
};
