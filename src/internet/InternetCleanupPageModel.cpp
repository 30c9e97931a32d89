/*
 * Holds the Internet Cleanup page's state and decisions, apart from its widgets. scan and clean
 * check for running browsers, ask, and end and wait for them through endAndThen. They then run
 * scanBrowsers on the global queue or cleanBrowserFiles on the main thread. Each change of the
 * face, the choice or the ticks emits changed, and the page redraws from the getters. node()
 * checks every row index that comes from the views. scanning_ and cleanTakesClicks_ block
 * re-entry. cleanTakesClicks_ also keeps canLeave and back() off while ended browsers are waited
 * for.
 */
#include "internet/InternetCleanupPageModel.h"

#include "internet/BrowserCleaner.h"
#include "internet/BrowserScan.h"
#include "platform/Clock.h"

#include <QPointer>

#include <algorithm>

std::vector<RunningApplication> InternetCleanupPageModel::running() const
{
    return deps_->running ? deps_->running() : std::vector<RunningApplication>{};
}

InternetCleanupPageModel::InternetCleanupPageModel(InternetCleanupDeps deps, QObject *parent)
    : QObject(parent), deps_(std::make_shared<const InternetCleanupDeps>(std::move(deps)))
{
}

void InternetCleanupPageModel::setFace(Face face)
{
    // Every face switch emits changed, so the page redraws with it.
    face_ = face;
    emit changed();
}

void InternetCleanupPageModel::scan()
{
    if (scanning_)
        return;
    RunningBrowsers browsers = RunningBrowsers::forScan(running());
    if (deps_->holders)
        browsers.addHolders(deps_->holders(BrowserScan(*deps_).knownLocks()));
    if (browsers.empty()) {
        scanBrowsers();
        return;
    }
    if (deps_->askClose && deps_->askClose(browsers.note()))
        endAndThen(browsers, [this](const QStringList &) { scanBrowsers(); });
}

void InternetCleanupPageModel::scanBrowsers()
{
    if (scanning_)
        return;
    scanning_ = true;
    browsers_.clear();
    home_ = deps_->home;
    // The Scanning face shows before the worker starts.
    setFace(Face::Scanning);
    QPointer<InternetCleanupPageModel> self(this);
    platform::Run::global(scans_.start(), [self, slot = &scans_, deps = deps_](platform::Run &run) {
        auto found = std::make_shared<BrowserList>(BrowserScan(*deps).scanBrowsers());
        slot->deliver(run, self, [self, found] {
            self->browsers_ = std::move(*found);
            self->scanning_ = false;
            // After a scan, the first browser is chosen and no kind is. With no browsers found,
            // node returns null and the title says none was found.
            self->chosenBrowser_ = 0;
            self->chosenKind_ = -1;
            self->setFace(Face::Results);
            emit self->scanEnded();
        });
    });
}

void InternetCleanupPageModel::back()
{
    // canLeave is false while a clean waits for ended browsers, and Back is then ignored.
    if (canLeave())
        setFace(Face::Start);
}

const BrowserList *InternetCleanupPageModel::chosenKinds() const
{
    const BrowserNode *browser = node(&browsers_, chosenBrowser_);
    return browser ? &browser->kinds : nullptr;
}

BrowserNode *InternetCleanupPageModel::node(const BrowserList *list, int row) const
{
    // A null list, a negative row or a row past the end gives null. For example, row 3 in a list
    // of three gives null.
    return list && row >= 0 && row < int(list->size()) ? (*list)[size_t(row)].get() : nullptr;
}

void InternetCleanupPageModel::chooseBrowser(int row)
{
    if (!node(&browsers_, row))
        return;
    chosenBrowser_ = row;
    emit changed();
}

void InternetCleanupPageModel::chooseKind(int row)
{
    // The kind row is not checked against the list. It only tells the page which row to mark.
    chosenKind_ = row;
    emit changed();
}

void InternetCleanupPageModel::toggleBrowser(int row)
{
    if (BrowserNode *browser = node(&browsers_, row)) {
        // The click may change the ticks of both the browser and its kinds.
        BrowserTicks::click(*browser);
        emit changed();
    }
}

void InternetCleanupPageModel::toggleKind(int row)
{
    if (BrowserNode *kind = node(chosenKinds(), row)) {
        BrowserTicks::click(*kind);
        emit changed();
    }
}

QString InternetCleanupPageModel::title() const
{
    const BrowserNode *browser = node(&browsers_, chosenBrowser_);
    return browser ? browser->name : tr("No browser was found.");
}

QStringList InternetCleanupPageModel::profileLines() const
{
    const BrowserNode *browser = node(&browsers_, chosenBrowser_);
    if (!browser)
        return {};
    QStringList lines;
    if (!browser->profiles.isEmpty())
        lines << (browser->profiles.size() == 1 ? tr("Profile: %1") : tr("Profiles: %1"))
                     .arg(browser->profiles.join(", "));
    for (const QString &refused : browser->refused)
        lines << refused.left(1).toUpper() + refused.mid(1);
    return lines;
}

QString InternetCleanupPageModel::profilesLine() const
{
    return profileLines().join("; ");
}

QString InternetCleanupPageModel::profilesToolTip() const
{
    return profileLines().join('\n');
}

void InternetCleanupPageModel::clean()
{
    // canClean is checked too, so a Clean with nothing ticked does nothing.
    if (scanning_ || !cleanTakesClicks_ || !canClean())
        return;
    cleanTakesClicks_ = false;
    RunningBrowsers browsers = RunningBrowsers::forClean(running(), browsers_);
    if (deps_->holders)
        browsers.addHolders(deps_->holders(RunningBrowsers::locksOf(browsers_)));
    if (browsers.empty()) {
        cleanBrowserFiles({});
        return;
    }
    if (deps_->askClose && deps_->askClose(browsers.note())) {
        endAndThen(browsers, [this](const QStringList &stillRunning) { cleanBrowserFiles(stillRunning); });
        return;
    }
    // The prompt was declined, so Clean takes clicks again.
    cleanTakesClicks_ = true;
}

void InternetCleanupPageModel::cleanBrowserFiles(const QStringList &stillRunning)
{
    // What fails stays ticked, and Clean with it.
    left_ = BrowserCleaner(KindRules(home_), *deps_).cleanBrowserFiles(browsers_, stillRunning);
    cleanTakesClicks_ = true;
    // changed comes first so the page redraws the ticks. Only a cleaning that left something sends
    // somethingLeft, which the page shows as one notice.
    emit changed();
    emit cleaned();
    if (!left_.isEmpty())
        emit somethingLeft(left_);
}

void InternetCleanupPageModel::endAndThen(const RunningBrowsers &browsers,
                                          std::function<void(const QStringList &)> then)
{
    std::vector<RunningApplication> ended;
    for (const auto &app : browsers.apps) {
        // Only applications whose signal was sent are waited for. All of them are checked
        // afterwards.
        if (deps_->end && deps_->end(app) == RunningApplications::Quit::Sent)
            ended.push_back(app);
    }
    QPointer<InternetCleanupPageModel> self(this);
    platform::Run::global(
        waits_.start(), [self, slot = &waits_, ended, all = browsers.apps, deps = deps_, then](platform::Run &run) {
            const auto &isRunning = deps->isRunning;
            const qint64 start = deps->clock->now();
            // With no isRunning, the wait is skipped and no browser is reported still running.
            const auto anyRunning = [&] { return isRunning && std::any_of(ended.begin(), ended.end(), isRunning); };
            // Polls every 50 ms until every ended app is gone, waitMs has passed or the run is
            // stopped.
            while (anyRunning() && deps->clock->now() - start < deps->waitMs && !run.isStopped())
                deps->clock->sleep(50, run.stopFlag());
            // Names are collected once each, so two processes of one browser give one line.
            QStringList stillRunning;
            // One that refused the signal runs on as well as one that ignored it.
            for (const auto &app : all)
                if (isRunning && isRunning(app) && !stillRunning.contains(app.name))
                    stillRunning << app.name;
            // `then` runs on the main thread through the waits_ slot.
            slot->deliver(run, self, [then, stillRunning] { then(stillRunning); });
        });
}
