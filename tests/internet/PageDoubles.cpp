/*
 * Turns a browser fixture's dependencies into the page's, with the doubles' clock, running list,
 * ended list and Safari flag. It also adds three test helpers: one that acts and waits for a model
 * signal, one that finds a browser's row by name, and one that breaks Chrome's history.
 */
#include "PageDoubles.h"

#include <QSignalSpy>

#include <sqlite3.h>

InternetCleanupDeps PageDoubles::deps(const BrowserFixture &fixture)
{
    InternetCleanupDeps deps = fixture.deps();
    deps.clock = clock;
    // Read at each call, so a test may change running after the model is built.
    deps.running = [this] { return running; };
    deps.end = [this](const RunningApplication &app) {
        ended.push_back(app.pid);
        return RunningApplications::Quit::Sent;
    };
    deps.isRunning = [](const RunningApplication &) { return false; };
    deps.writable = [this](const std::string &) { return safariWritable; };
    return deps;
}

bool doUntil(InternetCleanupPageModel &model, void (InternetCleanupPageModel::*ended)(),
             const std::function<void()> &act)
{
    QSignalSpy spy(&model, ended);
    act();
    // A signal already emitted while act ran counts; otherwise the event loop runs for up to ten
    // seconds.
    return spy.count() == 1 || spy.wait(10000);
}

int rowOf(const BrowserList &browsers, const QString &name)
{
    for (size_t row = 0; row < browsers.size(); ++row)
        if (browsers[row]->name == name)
            return int(row);
    return -1;
}

bool breakDownloadHistory(const BrowserFixture &fixture)
{
    sqlite3 *history = nullptr;
    const bool opened =
        sqlite3_open(fixture.at(".config/google-chrome/Default/History").c_str(), &history) == SQLITE_OK;
    const bool dropped =
        opened && sqlite3_exec(history, "drop table downloads_url_chains", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(history);
    return dropped;
}
