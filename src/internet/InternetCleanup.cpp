#include "internet/InternetCleanup.h"

#include "internet/BrowserCleaner.h"
#include "platform/Dispatch.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <unistd.h>

InternetCleanup::Seams InternetCleanup::Seams::real()
{
    Seams seams;
    auto roots = platform::RunningApplications::defaultRoots();
    auto applications = std::make_shared<platform::RunningApplications>(roots);
    seams.running = [applications] { return applications->list(); };
    seams.end = [applications](const platform::RunningApplication &app) {
        return applications->forceQuit(app, SIGTERM);
    };
    seams.isRunning = [proc = roots.proc](const platform::RunningApplication &app) {
        const auto stat = platform::ProcStat::read(proc, app.pid);
        return stat.ok && stat.startTime == app.startTime && stat.state != 'Z' && stat.state != 'X';
    };
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    seams.holders = lockHolders(roots.proc, host);
    return seams;
}

std::function<std::vector<platform::RunningApplication>(const std::vector<ProfileLock> &)>
InternetCleanup::Seams::lockHolders(const std::string &procRoot, const std::string &hostName)
{
    return [procRoot, hostName](const std::vector<ProfileLock> &locks) {
        std::vector<platform::RunningApplication> found;
        for (const ProfileLock &lock : locks)
            if (auto holder = RunningBrowsers::holder(lock, procRoot, hostName))
                found.push_back(*holder);
        return found;
    };
}

std::vector<platform::RunningApplication> InternetCleanup::running() const
{
    return seams_.running ? seams_.running() : std::vector<platform::RunningApplication>{};
}

InternetCleanup::InternetCleanup(Seams seams, QObject *parent) : QObject(parent), seams_(std::move(seams)) {}

void InternetCleanup::checkOpenBrowser()
{
    if (scanning_)
        return;
    RunningBrowsers browsers = RunningBrowsers::forScan(running());
    if (seams_.holders)
        browsers.addHolders(seams_.holders(BrowserScan(seams_.scanSources()).knownLocks()));
    if (browsers.empty()) {
        getBrowserArr();
        return;
    }
    if (seams_.askClose && seams_.askClose(browsers.note()))
        endAndThen(browsers, [this](const QStringList &) { getBrowserArr(); });
}

void InternetCleanup::getBrowserArr()
{
    if (scanning_)
        return;
    scanning_ = true;
    emit scanStarted();
    browserArr_.clear();
    const BrowserScan::Sources sources = seams_.scanSources();
    home_ = sources.home;
    const uint64_t generation = ++generation_;
    QPointer<InternetCleanup> self(this);
    platform::Dispatch::global([self, sources, generation] {
        auto found = std::make_shared<BrowserList>(BrowserScan(sources).getBrowserArr());
        platform::Dispatch::mainAsync([self, found, generation] {
            if (!self || self->generation_ != generation)
                return;
            self->browserArr_ = std::move(*found);
            self->scanning_ = false;
            emit self->scanEnded();
        });
    });
}

void InternetCleanup::cleanButtonAction()
{
    if (scanning_ || !isCanClick_)
        return;
    isCanClick_ = false;
    RunningBrowsers browsers = RunningBrowsers::forClean(running(), browserArr_);
    if (seams_.holders)
        browsers.addHolders(seams_.holders(RunningBrowsers::locksOf(browserArr_)));
    if (browsers.empty()) {
        cleanBrowserFiles({});
        return;
    }
    if (seams_.askClose && seams_.askClose(browsers.note())) {
        endAndThen(browsers, [this](const QStringList &stillRunning) { cleanBrowserFiles(stillRunning); });
        return;
    }
    isCanClick_ = true;
}

void InternetCleanup::cleanBrowserFiles(const QStringList &stillRunning)
{
    left_ = BrowserCleaner(KindRules(home_), {seams_.writable, seams_.safariNotice}).cleanBrowserFiles(browserArr_, stillRunning);
    isCanClick_ = true;
    emit cleaned();
}

void InternetCleanup::endAndThen(const RunningBrowsers &browsers, std::function<void(const QStringList &)> then)
{
    std::vector<platform::RunningApplication> ended;
    for (const auto &app : browsers.apps) {
        if (seams_.end && seams_.end(app) == platform::RunningApplications::Quit::Sent)
            ended.push_back(app);
    }
    QPointer<InternetCleanup> self(this);
    platform::Dispatch::global([self, ended, all = browsers.apps, isRunning = seams_.isRunning, waitMs = seams_.waitMs, then] {
        QElapsedTimer waited;
        waited.start();
        const auto anyRunning = [&] {
            return isRunning && std::any_of(ended.begin(), ended.end(), isRunning);
        };
        while (anyRunning() && waited.elapsed() < waitMs)
            QThread::msleep(50);
        QStringList stillRunning;
        // One that refused the signal runs on as well as one that ignored it.
        for (const auto &app : all)
            if (isRunning && isRunning(app) && !stillRunning.contains(app.name))
                stillRunning << app.name;
        platform::Dispatch::mainAsync([self, then, stillRunning] {
            if (self)
                then(stillRunning);
        });
    });
}
