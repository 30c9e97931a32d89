/*
 * Runs Internet Cleanup's two actions, Scan and Clean, with a check for running browsers before
 * each one. checkOpenBrowser and cleanButtonAction gather the running browsers and the live
 * holders of profile locks, then ask through deps' askClose. If the user agrees, endAndThen
 * signals the browsers and waits on a worker, then hands control to scanBrowsers or
 * cleanBrowserFiles on the main thread. scanning_ blocks both actions while a scan runs.
 * isCanClick_ is false from a Clean click until its cleaning ends or the prompt is declined. The
 * worker lambdas capture deps_ by shared pointer, so the deps outlive this object.
 */
#include "internet/InternetCleanup.h"

#include "internet/BrowserCleaner.h"
#include "internet/BrowserScan.h"
#include "platform/Clock.h"

#include <QPointer>

#include <algorithm>

std::vector<platform::RunningApplication> InternetCleanup::running() const
{
    // Without a way to list applications, the list is empty and the checks find no running
    // browser.
    return deps_->running ? deps_->running() : std::vector<platform::RunningApplication>{};
}

// The deps are moved into a shared const block so the workers can hold a copy of deps_ while this
// object goes away.
InternetCleanup::InternetCleanup(InternetCleanupDeps deps, QObject *parent)
    : QObject(parent), deps_(std::make_shared<const InternetCleanupDeps>(std::move(deps)))
{
}

void InternetCleanup::checkOpenBrowser()
{
    if (scanning_)
        return;
    RunningBrowsers browsers = RunningBrowsers::forScan(running());
    // Holders of the profile locks the scan knows are added, so a browser found only through its
    // lock also counts as running.
    if (deps_->holders)
        browsers.addHolders(deps_->holders(BrowserScan(*deps_).knownLocks()));
    // Nothing runs, so the scan starts at once with no prompt.
    if (browsers.empty()) {
        scanBrowsers();
        return;
    }
    // A declined prompt, or no askClose, does nothing. The scan ignores the still-running names
    // because it does not depend on them.
    if (deps_->askClose && deps_->askClose(browsers.note()))
        endAndThen(browsers, [this](const QStringList &) { scanBrowsers(); });
}

void InternetCleanup::scanBrowsers()
{
    if (scanning_)
        return;
    // Set before the worker starts, so a second Scan or Clean is ignored until the delivery clears
    // it.
    scanning_ = true;
    emit scanStarted();
    browsers_.clear();
    // The home is taken at scan time, and the later cleaning builds its KindRules from this copy.
    home_ = deps_->home;
    QPointer<InternetCleanup> self(this);
    // The found list is held by a shared pointer, so the main-thread lambda can move it into
    // browsers_ rather than copy it.
    platform::Run::global(scans_.start(), [self, slot = &scans_, deps = deps_](platform::Run &run) {
        auto found = std::make_shared<BrowserList>(BrowserScan(*deps).scanBrowsers());
        slot->deliver(run, self, [self, found] {
            self->browsers_ = std::move(*found);
            self->scanning_ = false;
            emit self->scanEnded();
        });
    });
}

void InternetCleanup::cleanButtonAction()
{
    if (scanning_ || !isCanClick_)
        return;
    // Held false until the cleaning ends, so canLeave reports false while ended browsers are
    // waited for.
    isCanClick_ = false;
    RunningBrowsers browsers = RunningBrowsers::forClean(running(), browsers_);
    if (deps_->holders)
        browsers.addHolders(deps_->holders(RunningBrowsers::locksOf(browsers_)));
    if (browsers.empty()) {
        // Nothing to close, so the cleaning starts at once with no still-running names.
        cleanBrowserFiles({});
        return;
    }
    if (deps_->askClose && deps_->askClose(browsers.note())) {
        endAndThen(browsers, [this](const QStringList &stillRunning) { cleanBrowserFiles(stillRunning); });
        return;
    }
    // The prompt was declined, so clicks are taken again and the page may be left.
    isCanClick_ = true;
}

void InternetCleanup::cleanBrowserFiles(const QStringList &stillRunning)
{
    // Returns one line per thing left uncleaned. The names in stillRunning let the cleaner tell
    // which browsers were not ended.
    left_ = BrowserCleaner(KindRules(home_), *deps_).cleanBrowserFiles(browsers_, stillRunning);
    isCanClick_ = true;
    emit cleaned();
}

void InternetCleanup::endAndThen(const RunningBrowsers &browsers, std::function<void(const QStringList &)> then)
{
    std::vector<platform::RunningApplication> ended;
    for (const auto &app : browsers.apps) {
        // Only an application whose signal was sent is waited for.
        if (deps_->end && deps_->end(app) == platform::RunningApplications::Quit::Sent)
            ended.push_back(app);
    }
    QPointer<InternetCleanup> self(this);
    platform::Run::global(
        waits_.start(), [self, slot = &waits_, ended, all = browsers.apps, deps = deps_, then](platform::Run &run) {
            const auto &isRunning = deps->isRunning;
            const qint64 start = deps->clock->now();
            // With no isRunning, anyRunning is false, the loop is skipped and no browser is
            // reported still running.
            const auto anyRunning = [&] { return isRunning && std::any_of(ended.begin(), ended.end(), isRunning); };
            // Polls every 50 ms until every ended app is gone, waitMs has passed or the run is
            // stopped. With the default 5000 ms, that is about 100 polls at most.
            while (anyRunning() && deps->clock->now() - start < deps->waitMs && !run.isStopped())
                deps->clock->sleep(50, run.stopFlag());
            QStringList stillRunning;
            // One that refused the signal runs on as well as one that ignored it.
            for (const auto &app : all)
                if (isRunning && isRunning(app) && !stillRunning.contains(app.name))
                    stillRunning << app.name;
            // `then` runs on the main thread through the waits_ slot.
            slot->deliver(run, self, [then, stillRunning] { then(stillRunning); });
        });
}
