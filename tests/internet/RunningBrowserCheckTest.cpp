/*
 * Tests the check that finds running browsers before an internet cleanup scan or cleaning, asks
 * the user to close them, ends them and waits for them to go. Most tests build an
 * InternetCleanupPageModel from a BrowserFixture's deps, with the running list, prompt, ending and
 * liveness replaced by Doubles. They then drive scan() and clean() and watch scanEnded and cleaned
 * through QSignalSpy. Others lay out a /proc-like tree with FakeProc to check how
 * RunningBrowsers::holder tells a browser by its profile lock and open files, and use ManualClock
 * or Run::stopAll to check a wait that runs out or is stopped.
 */
#include "BrowserFixture.h"

#include "internet/InternetCleanupPageModel.h"
#include "support/Doubles.h"
#include "support/FakeProc.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {

RunningApplication app(int pid, const QString &name)
{
    // The second value is derived from the pid so each app differs, e.g. pid 11 gives 110; the
    // last two members stay empty.
    return {pid, uint64_t(pid) * 10, name, {}, {}};
}

// Running applications, the prompt and the signals, all as the test says.
struct Doubles {
    // Returned as-is by deps.running on every call, so a test may change it between scan() and
    // clean().
    std::vector<RunningApplication> running;
    bool answer = true;
    // Each prompt text that askClose received, in order.
    QStringList notes;
    std::vector<int> ended;
    // Guards asked, since isRunning may be called concurrently.
    std::mutex mutex;
    std::set<int> asked;

    // The lambdas capture this, so the Doubles must outlive the model; each test declares it
    // before the model for that reason.
    InternetCleanupDeps depsFor(const BrowserFixture &fixture)
    {
        InternetCleanupDeps deps = fixture.deps();
        deps.running = [this] { return running; };
        deps.askClose = [this](const QString &note) {
            notes << note;
            return answer;
        };
        deps.end = [this](const RunningApplication &a) {
            ended.push_back(a.pid);
            // Pid 666 reports a reused pid, which the "a reused pid is not waited for" case relies
            // on; any other pid reports the signal as sent.
            return a.pid == 666 ? RunningApplications::Quit::Reused : RunningApplications::Quit::Sent;
        };
        // Each ended browser is still there the first time it is asked about.
        deps.isRunning = [this](const RunningApplication &a) {
            std::lock_guard lock(mutex);
            // insert(...).second is true only on a pid's first query, so the wait sees the browser
            // once and then sees it gone.
            return asked.insert(a.pid).second;
        };
        deps.writable = [](const std::string &) { return true; };
        return deps;
    }
};

} // namespace

TEST(RunningBrowserCheck, BeforeAScan)
{
    struct Case {
        const char *name;
        std::vector<RunningApplication> running;
        bool answer;
        QString note;
        std::vector<int> ended;
        bool scans;
    };
    // Per this table, Files and Google Chrome Beta and Firefox ESR draw no prompt, names are
    // joined with a comma, and a Cancel means no browser is ended and no scan runs.
    const Case cases[] = {
        {"none running", {app(10, "Files")}, true, {}, {}, true},
        {"two browsers, Close",
         {app(11, "Safari"), app(12, "Files"), app(13, "Google Chrome")},
         true,
         "Please close your Safari,Google Chrome browser to start clean!",
         {11, 13},
         true},
        {"two browsers, Cancel",
         {app(11, "Safari"), app(13, "Google Chrome")},
         false,
         "Please close your Safari,Google Chrome browser to start clean!",
         {},
         false},
        {"editions",
         {app(21, "Google Chrome Beta"), app(22, "Firefox ESR"), app(23, "Safari Technology Preview")},
         true,
         "Please close your Safari Technology Preview browser to start clean!",
         {23},
         true},
        {"a reused pid is not waited for",
         {app(666, "Opera")},
         true,
         "Please close your Opera browser to start clean!",
         {666},
         true},
    };
    for (const Case &c : cases) {
        ServicesScope services;
        BrowserFixture fixture(false);
        Doubles doubles;
        doubles.running = c.running;
        doubles.answer = c.answer;
        InternetCleanupPageModel model(doubles.depsFor(fixture));
        QSignalSpy ended(&model, &InternetCleanupPageModel::scanEnded);
        model.scan();
        // An empty note means no prompt at all; otherwise exactly one.
        EXPECT_EQ(doubles.notes, c.note.isEmpty() ? QStringList() : QStringList{c.note}) << c.name;
        EXPECT_EQ(doubles.ended, c.ended) << c.name;
        if (c.scans) {
            // The signal may already have fired inside scan(), so a count of 1 passes without
            // waiting up to 10 s.
            EXPECT_TRUE(ended.count() == 1 || ended.wait(10000)) << c.name;
            // After a scan the fixture always yields four browser nodes.
            EXPECT_EQ(model.browsers().size(), 4u) << c.name;
        } else {
            EXPECT_FALSE(model.isScanning()) << c.name;
            EXPECT_TRUE(model.browsers().empty()) << c.name;
        }
    }
}

TEST(RunningBrowserCheck, BeforeACleaning)
{
    struct Case {
        const char *name;
        std::vector<RunningApplication> running;
        QString untick; // a browser unticked before Clean
        bool answer;
        std::vector<int> ended;
        bool cleans;
    };
    // An unticked browser draws no prompt, and "Safari.app" is ended as 32 although only "Safari"
    // is a known name.
    const Case cases[] = {
        {"an unticked browser runs", {app(31, "Opera")}, "Opera", true, {}, true},
        {"a bundle name never matches", {app(32, "Safari.app"), app(33, "Safari")}, {}, true, {32}, true},
        {"Cancel", {app(34, "Firefox ESR")}, {}, false, {}, false},
        {"Close", {app(34, "Firefox ESR"), app(35, "Google Chrome")}, {}, true, {34, 35}, true},
    };
    for (const Case &c : cases) {
        ServicesScope services;
        BrowserFixture fixture(false);
        Doubles doubles;
        InternetCleanupPageModel model(doubles.depsFor(fixture));
        QSignalSpy scanned(&model, &InternetCleanupPageModel::scanEnded);
        model.scan();
        ASSERT_TRUE(scanned.wait(10000));
        if (!c.untick.isEmpty())
            BrowserTicks::click(*findNode(model.browsers(), c.untick));
        // Set only after the scan, so the scan's own check found nothing and asked nothing.
        doubles.running = c.running;
        doubles.answer = c.answer;
        QSignalSpy cleaned(&model, &InternetCleanupPageModel::cleaned);
        model.clean();
        EXPECT_EQ(doubles.ended, c.ended) << c.name;
        // A prompt is expected unless nothing was ended and the answer was yes, e.g. Cancel gives
        // one prompt with nothing ended.
        EXPECT_EQ(doubles.notes.size(), c.ended.empty() && c.answer ? 0 : 1) << c.name;
        if (c.cleans) {
            EXPECT_TRUE(cleaned.count() == 1 || cleaned.wait(10000)) << c.name;
            // A finished cleaning clears every tick; a cancelled one leaves them set.
            EXPECT_FALSE(BrowserTicks::anyChecked(model.browsers())) << c.name;
        } else {
            EXPECT_EQ(cleaned.count(), 0) << c.name;
            EXPECT_TRUE(BrowserTicks::anyChecked(model.browsers())) << c.name;
        }
        EXPECT_TRUE(model.canLeave()) << c.name;
    }
}

TEST(RunningBrowserCheck, NavigationIsHeldWhileEndedBrowsersAreAwaited)
{
    ServicesScope services;
    BrowserFixture fixture(false);
    Doubles doubles;
    InternetCleanupDeps deps = doubles.depsFor(fixture);
    std::atomic<bool> release{false};
    // Reports the browser alive until release, so the wait after Close cannot finish on its own.
    deps.isRunning = [&release](const RunningApplication &) { return !release.load(); };
    InternetCleanupPageModel model(deps);
    QSignalSpy scanned(&model, &InternetCleanupPageModel::scanEnded);
    model.scan();
    ASSERT_TRUE(scanned.wait(10000));
    doubles.running = {app(41, "Opera")};
    QSignalSpy cleaned(&model, &InternetCleanupPageModel::cleaned);
    model.clean();
    EXPECT_FALSE(model.canLeave());
    model.clean(); // a second Clean while waiting does nothing
    EXPECT_EQ(doubles.notes.size(), 1);
    // back() while the wait is pending leaves the Results face.
    model.back();
    EXPECT_EQ(model.face(), InternetCleanupPageModel::Face::Results);
    // The next isRunning poll sees the browser gone, so the wait ends and cleaned fires exactly
    // once.
    release = true;
    ASSERT_TRUE(cleaned.wait(10000));
    EXPECT_TRUE(model.canLeave());
    EXPECT_EQ(cleaned.count(), 1);
}

TEST(RunningBrowserCheck, ABrowserIsKnownByTheLockItHolds)
{
    struct Case {
        const char *name;
        // The lock target carries a host and a pid; the pid 4242 matches the fake process, and a
        // mismatch (4343) or a missing pid yields no holder.
        std::string lockName; // in the locked folder
        std::string lockTarget;
        // A 'Z' state marks a zombie holder, which is not accepted.
        char state;
        bool holdsTheFolder;
        bool found;
    };
    const Case cases[] = {
        {"Firefox's lock", "lock", "127.0.1.1:+4242", 'S', true, true},
        {"the Chromium family's lock", "SingletonLock", "thishost-4242", 'S', true, true},
        {"a lock of another machine", "SingletonLock", "otherhost-4242", 'S', true, false},
        {"a stale lock", "lock", "127.0.1.1:+4343", 'S', true, false},
        {"a dead holder", "lock", "127.0.1.1:+4242", 'Z', true, false},
        {"a reused pid that holds nothing there", "lock", "127.0.1.1:+4242", 'S', false, false},
        {"no pid", "lock", "127.0.1.1:+", 'S', true, false},
    };
    for (const Case &c : cases) {
        FakeProc proc;
        const std::string folder = proc.tree.folder("home/u/.mozilla/firefox/p.default-esr");
        proc.tree.file("elsewhere/file");
        proc.process(4242, 1, "firefox-esr", {"/usr/lib/firefox-esr/firefox-esr"}, 777, c.state);
        proc.tree.link("proc/4242/exe", "/usr/lib/firefox-esr/firefox-esr");
        // An open file outside the profile folder alone does not tie the process to the lock.
        proc.tree.link("proc/4242/fd/3", proc.tree.path("elsewhere/file"));
        if (c.holdsTheFolder)
            proc.tree.link("proc/4242/fd/7", folder + "/places.sqlite");
        proc.tree.link("home/u/.mozilla/firefox/p.default-esr/" + c.lockName, c.lockTarget);
        const auto holder =
            RunningBrowsers::holder({"Firefox ESR", folder, folder + "/" + c.lockName}, proc.procRoot(), "thishost");
        ASSERT_EQ(holder.has_value(), c.found) << c.name;
        if (holder) {
            EXPECT_EQ(holder->pid, 4242) << c.name;
            // 777 is the start time given to the fake process.
            EXPECT_EQ(holder->startTime, 777u) << c.name;
            EXPECT_EQ(holder->name, "Firefox ESR") << c.name;
        }
    }
}

TEST(RunningBrowserCheck, ABrowserStillRunningAfterTheWaitIsNotCleaned)
{
    ServicesScope services;
    BrowserFixture fixture;
    const std::string profile = fixture.at(".mozilla/firefox/zzz.default-esr");
    // A real lock link in the fixture's profile, read by lockHolders below.
    ASSERT_EQ(symlink("127.0.1.1:+4242", (profile + "/lock").c_str()), 0);
    FakeProc proc;
    proc.process(4242, 1, "firefox-esr", {"firefox-esr"}, 777);
    proc.tree.link("proc/4242/exe", "/usr/lib/firefox-esr/firefox-esr");
    proc.tree.link("proc/4242/fd/9", profile + "/cookies.sqlite");
    Doubles doubles;
    InternetCleanupDeps deps = doubles.depsFor(fixture);
    // With doubles.running empty, the lock holder is what makes Firefox appear running.
    deps.holders = InternetCleanupDeps::lockHolders(proc.procRoot(), "thishost");
    deps.isRunning = [](const RunningApplication &) { return true; }; // it ignores the signal
    deps.clock = std::make_shared<ManualClock>();                     // the wait runs out at once
    InternetCleanupPageModel model(deps);
    QSignalSpy scanned(&model, &InternetCleanupPageModel::scanEnded);
    model.scan();
    ASSERT_TRUE(scanned.wait(10000));
    // The scan's prompt names Firefox, while the clean's prompt below names Firefox ESR.
    ASSERT_EQ(doubles.notes, QStringList{"Please close your Firefox browser to start clean!"});
    QSignalSpy cleaned(&model, &InternetCleanupPageModel::cleaned);
    model.clean();
    ASSERT_TRUE(cleaned.count() == 1 || cleaned.wait(10000));
    EXPECT_EQ(doubles.notes.last(), "Please close your Firefox ESR browser to start clean!");
    // Ended once after each prompt, since isRunning never reports it gone.
    EXPECT_EQ(doubles.ended, (std::vector<int>{4242, 4242}));
    const BrowserNode &firefox = *findNode(model.browsers(), "Firefox ESR");
    // The still-running browser keeps its ticks and its cookies file, and left() names the profile
    // with the home folder shortened to ~.
    EXPECT_EQ(firefox.isSelect, 1);
    for (const auto &kind : firefox.kinds)
        EXPECT_EQ(kind->isSelect, 1) << kind->name.toStdString();
    EXPECT_EQ(::access((profile + "/cookies.sqlite").c_str(), F_OK), 0);
    EXPECT_EQ(model.left(), QStringList{"Firefox ESR is still running with the profile "
                                        "~/.mozilla/firefox/zzz.default-esr: its data was not cleaned."});
    // Google Chrome, which was not running, was cleaned and unticked.
    EXPECT_EQ(findNode(model.browsers(), "Google Chrome")->isSelect, 0);
}

TEST(RunningBrowserCheck, QuitStopsTheWaitForEndedBrowsersAndDropsWhatFollows)
{
    ServicesScope services;
    BrowserFixture fixture(false);
    Doubles doubles;
    doubles.running = {app(41, "Opera")};
    InternetCleanupDeps deps = doubles.depsFor(fixture);
    deps.isRunning = [](const RunningApplication &) { return true; }; // it ignores the signal
    // A minute-long wait, so only stopAll can end it within the test's timeouts.
    deps.waitMs = 60000;
    InternetCleanupPageModel model(deps);
    model.scan();
    // scan() prompted and ended Opera, so a wait must be pending.
    const std::shared_ptr<platform::Run> wait = model.waits().current();
    ASSERT_TRUE(wait);

    platform::Run::stopAll();
    ASSERT_TRUE(wait->waitFinished(std::chrono::seconds(5)));
    // The main thread's queue runs in order: once this has run, so has the wait's hand-over.
    bool drained = false;
    platform::Dispatch::mainAsync([&drained] { drained = true; });
    // qWaitFor processes events until the queued call has run, or gives up after 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&drained] { return drained; }, 5000));
    EXPECT_EQ(model.face(), InternetCleanupPageModel::Face::Start) << "no scan follows a stopped wait";
    // No scan is left current after the stopped wait.
    EXPECT_FALSE(model.scans().current());
}
