/*
 * Exercises the removal side of the uninstaller. UninstallTally turns finished items into a
 * percentage and a freed size. UninstallRemover takes groups of items, removes each with the plain
 * removal function it was given, and turns to the elevation helper when that is refused for want
 * of rights. It hands Flatpaks, Snaps and packages to their own tools or to PackageKit, and
 * reports every item and the end to a delegate. Reports arrive while the test waits on them, so
 * each test builds its tree in UninstallFixture, starts executeDelete, waits for the reports or
 * the end, and then compares the report lines, what is left on disk and UninstallSummary's text.
 */
#include "UninstallFixture.h"

#include "platform/DisplayPath.h"
#include "platform/PackageDatabase.h"
#include "shared/SizeText.h"
#include "support/HostileTree.h"
#include "uninstaller/DesktopApplications.h"
#include "uninstaller/NameClaims.h"
#include "uninstaller/RelatedAppFilesScanner.h"
#include "uninstaller/UninstallRemover.h"
#include "uninstaller/UninstallSummary.h"
#include "uninstaller/UninstallTally.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace {

// Uses lstat, not stat, so a link counts as existing even when it dangles; the swap tests rely on
// this to see that a link put in place of a listed folder was left alone.
bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Keeps the reports of a removal and lets the test wait for a number of them.
class Reports : public UninstallRemoverDelegate {
public:
    // wasGone separates a path that was already missing ("gone") from one this removal deleted
    // ("removed"); the tests compare these exact line formats.
    void deleteRelatedFile(const platform::Run &, const AppItem &item, bool wasGone) override
    {
        add(item->path + (wasGone ? " gone" : " removed"));
    }
    // The reason follows "failed: " verbatim, which lets the Flatpak and Snap test cut it back out
    // with find("failed: ") + 8.
    void deleteRelatedFileFail(const platform::Run &, const AppItem &item, const QString &reason) override
    {
        add(item->path + " failed: " + reason.toStdString());
    }
    // The end is reported as its own line, so a group of n items that all get a report yields n +
    // 1 lines.
    void removalEnded(const platform::Run &, bool stopped) override { add(stopped ? "stopped" : "ended"); }

    // Returns a copy of the lines once at least count have arrived, or after 10 seconds with
    // however many there are, so a missing report fails the comparison instead of hanging the
    // test.
    std::vector<std::string> waitFor(size_t count)
    {
        std::unique_lock lock(mutex_);
        // The predicate covers lines added before the wait began as well as spurious wakeups.
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return lines_.size() >= count; });
        return lines_;
    }

private:
    // Appends and notifies under the mutex, because the delegate calls come while the test thread
    // may be reading in waitFor.
    void add(std::string line)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// Each test gets a fresh UninstallFixture, so trees, prompt counts and logs never carry over
// between tests.
class UninstallRemoval : public ::testing::Test {
protected:
    // A helper that removes what it is asked to, as the administrator's helper does.
    void fakeHelper()
    {
        // Prints "ready", then reads four NUL-terminated fields per request, uses only the third
        // as the path, runs rm -rf on it and answers 0 on success or 1 on failure, until its input
        // ends.
        const std::string script =
            "#!/bin/bash\necho ready\n"
            "while IFS= read -r -d '' root && IFS= read -r -d '' identity && IFS= read -r -d '' p"
            " && IFS= read -r -d '' expected; do\n  rm -rf -- \"$p\" && echo 0 || echo 1\ndone\n";
        const std::string path = f.tree.file("fake-helper", script);
        chmod(path.c_str(), 0755);
        // Points the fixture's elevation at this script, so any elevated removal in the test goes
        // through it and each prompt is counted by the fixture.
        f.scope.elevation->helper = QString::fromStdString(path);
    }

    // Creates home/u/f0 to f<count-1> and builds an item for each relative to the home root, so
    // the item paths are real files the removal can act on.
    std::vector<AppItem> files(int count)
    {
        std::vector<AppItem> items;
        for (int i = 0; i < count; ++i) {
            f.tree.file("home/u/f" + std::to_string(i), "x");
            items.push_back(RelatedAppFilesScanner::fileItem(f.folders.roots.home, "f" + std::to_string(i), f.context));
        }
        return items;
    }

    // A plain removal that is always refused for want of rights.
    static platform::PathError refused(const UninstallItem &item, const UninstallRemover::Stopped &)
    {
        // EACCES is the missing-rights error; the tests that use this function expect the remover
        // to fall back to the helper and count prompts, unlike the EIO failure in the next test.
        return {EACCES, item.path};
    }

    UninstallFixture f;
};

} // namespace

// Progress is integer percent of items done: 1 of 3 gives 33, 2 of 3 gives 66, 3 of 3 gives 100. A
// failure still advances progress (2 of 2 gives 100) and marks the tally failed, but only
// successful sizes add up: 1234567 bytes is shown as "1.23" megabytes.
TEST(UninstallTallyTest, PercentAndFreedSize)
{
    UninstallTally three(3);
    EXPECT_EQ(three.deleteRelatedFile(10), 33);
    EXPECT_EQ(three.deleteRelatedFile(10), 66);
    EXPECT_EQ(three.deleteRelatedFile(10), 100);
    EXPECT_FALSE(three.isFail());

    UninstallTally two(2);
    EXPECT_EQ(two.deleteRelatedFile(1234567), 50);
    EXPECT_EQ(two.deleteRelatedFileFail(), 100);
    EXPECT_TRUE(two.isFail());
    EXPECT_EQ(two.totalSize(), 1234567u);
    EXPECT_EQ(two.freedMegabytes(), "1.23");
}

// Five items go in (a duplicate and a missing path among them), and exactly one report per
// distinct path comes out, in order, followed by "ended".
TEST_F(UninstallRemoval, ReportsEveryItemOnceAndTheTruth)
{
    std::vector<AppItem> items = files(3);
    const std::string kept = items[1]->path;
    const std::string never = f.home("never-there");
    auto neverThere = std::make_shared<UninstallItem>(*items[0]);
    neverThere->path = never;
    // The same item listed twice: the expected lines report it once and plainCalls counts it once.
    items.push_back(items[0]); // found twice: removed once
    // A copy of f0's item pointing at a path that never existed; the expected result is "gone",
    // and the plain removal is not called for it.
    items.push_back(neverThere);
    auto reports = std::make_shared<Reports>();
    int plainCalls = 0;
    auto executor = std::make_shared<UninstallRemover>(
        [&](const UninstallItem &item, const UninstallRemover::Stopped &stopped) {
            ++plainCalls;
            // EIO is a failure other than missing rights, so the remover reports it with the "a
            // file could not be removed" reason and never asks the helper.
            return item.path == kept ? platform::PathError{EIO, item.path}
                                     : UninstallRemover::removeWithOwnRights(item, stopped);
        },
        f.context);
    executor->setDelegate(reports);
    executor->executeDelete({items});

    // 3 existing files plus the missing path give 4 item lines, and "ended" makes 5.
    const std::vector<std::string> lines = reports->waitFor(5);
    EXPECT_EQ(lines, (std::vector<std::string>{items[0]->path + " removed",
                                               kept + " failed: a file could not be removed: " + kept,
                                               items[2]->path + " removed", never + " gone", "ended"}));
    // 3 = f0, f1 and f2; neither the duplicate of f0 nor the never-there path reaches the plain
    // removal.
    EXPECT_EQ(plainCalls, 3) << "a path already gone is not removed again";
    EXPECT_TRUE(exists(kept));
    EXPECT_FALSE(exists(items[0]->path));
    EXPECT_EQ(f.scope.elevation->prompts, 0) << "an error other than missing rights is not worth the right";
}

TEST_F(UninstallRemoval, TheRightIsAskedOncePerUninstallAndAgainAfterARefusal)
{
    fakeHelper();
    std::vector<AppItem> items = files(5);
    {
        UninstallRemover executor(&UninstallRemoval::refused, f.context);
        // The plain removal always fails with EACCES, so the first item goes to elevation, and
        // this refusal makes that prompt fail.
        f.scope.elevation->refuse = true;
        const UninstallRemover::Outcome refused = executor.removeTrahFile(*items[0]);
        EXPECT_FALSE(refused.removed);
        EXPECT_EQ(refused.reason, "authorisation was cancelled or refused");
        const QString first = platform::displayPath(items[0]->path);
        // A refused authorisation is logged once, with the display form of the path.
        EXPECT_EQ(f.scope.log->lines().filter("Alloc authorization failed!!! " + first).size(), 1);
        f.scope.elevation->refuse = false;
        EXPECT_TRUE(executor.removeTrahFile(*items[1]).removed);
        EXPECT_TRUE(executor.removeTrahFile(*items[2]).removed);
        // 2 prompts: the refused one for f0 and a new one for f1; f2 reuses the right f1 obtained,
        // so a refusal does not stop the next item from asking again.
        EXPECT_EQ(f.scope.elevation->prompts, 2);
        EXPECT_TRUE(executor.authorization().isValidAuth());
    }
    // A second remover stands for the next uninstall: it gets one prompt of its own (the third)
    // and reuses it for f4.
    UninstallRemover next(&UninstallRemoval::refused, f.context);
    EXPECT_TRUE(next.removeTrahFile(*items[3]).removed);
    EXPECT_TRUE(next.removeTrahFile(*items[4]).removed);
    EXPECT_EQ(f.scope.elevation->prompts, 3) << "the next uninstall asks for a right of its own";
    EXPECT_TRUE(exists(items[0]->path));
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_FALSE(exists(items[i]->path));
}

// The uninstall's stop reaches the folder in hand, which stays as it is, and once stopped no
// password is asked for.
TEST_F(UninstallRemoval, AStopReachesTheRemovalInHand)
{
    fakeHelper();
    f.tree.file("home/u/.cache/Foo/a", "x");
    f.tree.file("home/u/.cache/Foo/b", "x");
    const AppItem folder = RelatedAppFilesScanner::fileItem(f.folders.roots.home, ".cache/Foo", f.context);
    const std::vector<AppItem> denied = files(1);
    // The lambda has to reach the executor it is passed to, so a raw pointer is filled in once the
    // executor exists.
    UninstallRemover *running = nullptr;
    auto reports = std::make_shared<Reports>();
    auto executor = std::make_shared<UninstallRemover>(
        [&running](const UninstallItem &item, const UninstallRemover::Stopped &stopped) {
            // Stopping from inside the plain removal puts the stop between starting the folder and
            // removing its contents; removeWithOwnRights sees it through stopped and leaves both
            // files in place.
            running->stop(); // as if Stop came while the folder was under way
            return UninstallRemover::removeWithOwnRights(item, stopped);
        },
        f.context);
    running = executor.get();
    executor->setDelegate(reports);
    // One group of two items: after the stop only the folder is reported (as failed), and the
    // second item gets no line before "stopped".
    executor->executeDelete({{folder, denied[0]}});
    EXPECT_EQ(reports->waitFor(2),
              (std::vector<std::string>{folder->path + " failed: the uninstall was stopped", "stopped"}));
    EXPECT_TRUE(exists(f.home(".cache/Foo/a")) && exists(f.home(".cache/Foo/b")));
    EXPECT_TRUE(exists(denied[0]->path));

    UninstallRemover refusing(&UninstallRemoval::refused, f.context);
    // The stop predicate already returns true, so even though the plain removal refuses, no
    // elevation prompt is made and the file stays.
    const UninstallRemover::Outcome outcome = refusing.removeTrahFile(*denied[0], [] { return true; });
    EXPECT_EQ(outcome.reason, "the uninstall was stopped");
    EXPECT_EQ(f.scope.elevation->prompts, 0);
    EXPECT_TRUE(exists(denied[0]->path));
}

TEST_F(UninstallRemoval, RemovesAnApplicationAndItsFilesButNothingOutside)
{
    const std::string app = f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");
    f.tree.file("home/u/.config/org.foo/settings", "p");
    f.tree.file("outside/keep/data", "canary");
    // Canary records the outside tree so the test can later check that nothing under it changed.
    Canary canary(f.tree.path("outside"));
    // A link inside the bundle leads out of it; the bundle's removal must delete the link and not
    // what it points at.
    f.tree.link("home/u/Applications/Foo.app/Contents/outside", f.tree.path("outside"));
    f.tree.link("home/u/.cache/Foo", f.tree.path("outside/keep"));
    const std::vector<AppItem> group = RelatedAppFilesScanner::relatedFilesToApplicationAtPath(
        *UninstallFixture::item(app), f.context, platform::PackageDatabase(), NameClaims());
    // The link named like it is not offered: only what is reached without a link is.
    ASSERT_EQ(pathsOf(group), (std::vector<std::string>{app, f.home(".config/org.foo")}));

    auto reports = std::make_shared<Reports>();
    auto executor = std::make_shared<UninstallRemover>(&UninstallRemover::removeWithOwnRights, f.context);
    executor->setDelegate(reports);
    executor->executeDelete({group});

    // Two items and the end make 3 lines.
    EXPECT_EQ(reports->waitFor(3).size(), 3u);
    for (const AppItem &item : group)
        EXPECT_FALSE(exists(item->path)) << item->path;
    EXPECT_TRUE(canary.unchanged());
}

TEST_F(UninstallRemoval, AnItemSwappedSinceTheListingIsKept)
{
    const std::string app = f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");
    // The item is captured before the swap, so it describes the folder as it was when listed.
    const AppItem listed = UninstallFixture::item(app);
    f.tree.file("outside/data", "canary");
    Canary canary(f.tree.path("outside"));
    // The listed folder stays elsewhere, so that its inode number is not reused.
    ASSERT_EQ(std::rename(app.c_str(), f.home("listed.app").c_str()), 0);
    f.tree.link("home/u/Applications/Foo.app", f.tree.path("outside"));

    // A default-built remover is enough here: the test expects the mismatch to be caught before
    // any removal function or prompt is used.
    UninstallRemover executor;
    const UninstallRemover::Outcome outcome = executor.removeTrahFile(*listed);
    EXPECT_FALSE(outcome.removed);
    // The path still exists (it is now a link), so this is neither removed nor gone, and the link
    // itself is left.
    EXPECT_FALSE(outcome.wasGone);
    EXPECT_TRUE(exists(app));
    EXPECT_TRUE(canary.unchanged());
    EXPECT_EQ(f.scope.elevation->prompts, 0);
}

namespace {

using Source = UninstallItem::Source;

// Builds a hand-made row for a managed source; its path under /nowhere does not exist, so after a
// successful tool run the entry counts as gone unless a test points path at a real file.
AppItem managed(Source source, const QString &name, const QString &sourceName)
{
    auto item = std::make_shared<UninstallItem>();
    item->name = name;
    item->path = "/nowhere/" + name.toStdString() + ".desktop";
    item->source = source;
    item->sourceName = sourceName;
    return item;
}

} // namespace

// What uninstalling a Flatpak or a Snap asks for, and what the end text says on success,
// refusal and cancel.
TEST_F(UninstallRemoval, EachSourceIsRemovedByItsOwnManager)
{
    // One row per kind of managed removal: the tool's exit status and output, the arguments the
    // fake tool must have been given, and the summary text the test expects.
    struct Case {
        const char *what;
        AppItem item;
        int toolStatus;
        std::string toolSays;
        std::vector<std::string> expectedCalls; // the tool's argv
        bool removed;
        QString endText;
    };
    auto userMaps = managed(Source::Flatpak, "Maps", "org.gnome.Maps");
    userMaps->flatpakUser = true;
    userMaps->flatpakRef = "app/org.gnome.Maps/x86_64/stable";
    auto systemVlc = managed(Source::Flatpak, "VLC", "org.videolan.VLC");
    systemVlc->flatpakRef = "app/org.videolan.VLC/x86_64/stable";
    auto stays = managed(Source::Snap, "Stays", "stays");
    // This Snap's entry is a real file that the fake tool does not delete, so it remains after a
    // successful run.
    stays->path = f.tree.file("system/var/lib/snapd/desktop/applications/stays_stays.desktop", "[Desktop Entry]\n");
    const Case cases[] = {
        {"user flatpak",
         userMaps,
         0,
         "",
         {"uninstall --noninteractive --user -- app/org.gnome.Maps/x86_64/stable"},
         true,
         "Maps was removed."},
        {"system flatpak cancelled",
         systemVlc,
         1,
         "error: Not authorized",
         {"uninstall --noninteractive --system -- app/org.videolan.VLC/x86_64/stable"},
         false,
         "VLC was not removed: authorisation was cancelled or refused."},
        {"snap",
         managed(Source::Snap, "Firefox", "firefox"),
         0,
         "",
         {"remove -- firefox"},
         true,
         "Firefox was removed."},
        {"snap refused",
         managed(Source::Snap, "Firefox", "firefox"),
         1,
         "error: snap \"firefox\" has running apps",
         {"remove -- firefox"},
         false,
         "Firefox was not removed: snap refused: error: snap \"firefox\" has running apps."},
        {"snap finished but its entry stays",
         stays,
         0,
         "",
         {"remove -- stays"},
         false,
         "Stays was not removed: snap finished, but the application's menu entry is still there."},
    };
    // Each case copies the context so that its tool override does not leak into the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UninstallerDeps context = f.context;
        const std::string tool = c.item->source == Source::Flatpak ? "flatpak" : "snap";
        // Empties the recorded arguments file so that toolCalls returns only this case's calls.
        f.tree.file("tools/" + tool + ".argv", "");
        (c.item->source == Source::Flatpak ? context.flatpakProgram : context.snapProgram) =
            f.fakeTool(tool, c.toolStatus, c.toolSays);
        // Its settings stay with it when it stays.
        f.tree.file("home/u/.config/settings-of-app", "s");
        const AppItem settings = RelatedAppFilesScanner::fileItem(f.context.configHome, "settings-of-app", f.context);

        auto reports = std::make_shared<Reports>();
        auto executor = std::make_shared<UninstallRemover>(&UninstallRemover::removeWithOwnRights, context);
        executor->setDelegate(reports);
        UninstallSummary summary;
        // The summary is fed from the report lines below, the way the window would feed it, and
        // then compared with the expected end text.
        summary.addGroup({c.item, settings}, {c.item, settings});
        executor->executeDelete({{c.item, settings}});
        const std::vector<std::string> lines = reports->waitFor(3);
        ASSERT_EQ(lines.size(), 3u);
        for (size_t i = 0; i < 2; ++i) {
            const AppItem &item = i == 0 ? c.item : settings;
            if (lines[i] == item->path + " removed")
                summary.removed(item);
            else
                summary.failed(item, QString::fromStdString(lines[i].substr(lines[i].find("failed: ") + 8)));
        }
        summary.ended(false);

        EXPECT_EQ(f.toolCalls(tool), c.expectedCalls);
        EXPECT_EQ(summary.isComplete(), c.removed);
        // The expected failure line comes from endText: everything after its first ": " minus the
        // final period, e.g. "VLC was not removed: authorisation was cancelled or refused." gives
        // "authorisation was cancelled or refused".
        EXPECT_EQ(lines[0], c.item->path
                                + (c.removed ? " removed"
                                             : " failed: " + c.endText.section(": ", 1, -1).chopped(1).toStdString()));
        // The settings go only when the application itself was removed; when it failed they stay
        // and are reported as failed.
        EXPECT_EQ(exists(settings->path), !c.removed);
        EXPECT_EQ(summary.text(), c.endText);
    }
}

TEST_F(UninstallRemoval, StopEndsAfterTheItemInHandAndSaysWhatStayed)
{
    std::vector<AppItem> items = files(3);
    auto app = managed(Source::Snap, "Firefox", "firefox");
    // The tool blocks until the test lets it go, so that Stop comes while it runs.
    const std::string gate = f.tree.path("tools/gate");
    // A FIFO makes the fake snap block on its read until the test writes to it.
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    const std::string started = f.tree.path("tools/started");
    // The tool touches started before blocking, so the test knows it is running before it stops
    // the uninstall.
    const std::string script = "#!/bin/sh\ntouch '" + started + "'\nread line < '" + gate + "'\nexit 0\n";
    const std::string tool = f.tree.file("tools/slow-snap", script);
    chmod(tool.c_str(), 0755);
    UninstallerDeps context = f.context;
    context.snapProgram = QString::fromStdString(tool);
    auto reports = std::make_shared<Reports>();
    auto executor = std::make_shared<UninstallRemover>(&UninstallRemover::removeWithOwnRights, context);
    executor->setDelegate(reports);
    std::vector<AppItem> group{app, items[0], items[1]};
    UninstallSummary summary;
    summary.addGroup(group, group);
    executor->executeDelete({group});
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists(started); }, 10000));
    // The order matters: the stop must come while the tool runs, and only then is the tool let go,
    // so the test shows that the item in hand finishes while the rest of the group is left.
    executor->stop();
    std::ofstream(gate) << "go\n";
    const std::vector<std::string> lines = reports->waitFor(2);
    // Only the snap and "stopped" are reported; the two files of the group get no line at all.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], app->path + " removed");
    EXPECT_EQ(lines[1], "stopped");
    EXPECT_TRUE(exists(items[0]->path) && exists(items[1]->path));
    summary.removed(app);
    summary.ended(true);
    EXPECT_FALSE(summary.isComplete());
    // The two unreported files of Firefox's group are counted as what stayed, with the stop as the
    // reason.
    EXPECT_EQ(summary.text(), "The uninstall was stopped.\nFirefox: 2 of its files stayed: the uninstall was stopped.");
}

namespace {

AppItem packageRow(const QString &name, const QString &package, uint64_t bytes)
{
    auto item = managed(Source::Package, name, package);
    // The row's size text is what the freed total is expected to add up: 1500 + 1500 = 3000 when
    // probe and probe-dep both go, 1000 when tool goes, 0 when nothing does.
    item->size = SizeText::format(bytes);
    return item;
}

} // namespace

// Packages are removed the way the apt backend does it, which takes along every package that
// needs one whatever allow_deps says: so each removal is simulated first, nothing goes when
// anything unticked would, and what dpkg says afterwards is what the end text says.
TEST_F(UninstallRemoval, PackagesAreSimulatedFirstAndJudgedByDpkgAfter)
{
    using Answer = PackageKitBus::Answer;
    // PackageKit package ids in name;version;arch;data form, as the recording bus is expected to
    // resolve the three names.
    const QString probeId = "probe;1.0-1;amd64;installed:debian", depId = "probe-dep;1.0-1;amd64;installed:debian",
                  toolId = "tool;1.0-1;amd64;installed:debian";
    // Builds an answer function: Resolve always resolves the names it is given; any other call
    // whose first argument matches the simulate-or-not choice gets answer, and every other call
    // succeeds. The default fails only the real removal; simulation = true fails only the
    // simulation.
    const auto failing = [](Answer answer, bool simulation = false) {
        return [answer, simulation](const QString &method, const QVariantList &arguments) {
            if (method == "Resolve")
                return RecordingPackageKit::resolved(arguments.value(1).toStringList());
            // The first argument holds the transaction flags; only the simulated removal carries
            // flagSimulate, as the recorded calls show.
            const bool simulating = arguments.value(0).toULongLong() == PackageKitBus::flagSimulate;
            return simulating == simulation ? answer : RecordingPackageKit::success();
        };
    };
    // A bus error instead of a reply, as when the PackageKit service cannot be started.
    Answer notRunning;
    notRunning.busError = "The name org.freedesktop.PackageKit was not provided by any .service files";
    struct Case {
        const char *what;
        std::vector<std::pair<QString, QString>> rows; // name, package: one group each
        std::function<Answer(const QString &, const QVariantList &)> answer;
        QStringList calls;
        std::vector<std::string> gone;
        QString endText;
        uint64_t freed = 0;
    };
    // "Probe" alone: its simulation would also take the unticked probe-dep, so no real removal is
    // made. "Both ticked": each package is simulated separately, then both go in one real call.
    // "Two entries of one package": tool is resolved, simulated and removed once, and both names
    // share one line. "Polkit not running" is reported like a missing service. "Simulation
    // refused" never makes the real call.
    const Case cases[] = {
        {"a package another needs",
         {{"Probe", "probe"}},
         nullptr,
         {"Resolve 4 probe", "RemovePackages 4 " + probeId + " true false"},
         {},
         "Probe was not removed: removing probe would also remove probe-dep; nothing was removed."},
        {"both ticked",
         {{"Probe", "probe"}, {"Probe Extras", "probe-dep"}},
         nullptr,
         {"Resolve 4 probe,probe-dep", "RemovePackages 4 " + probeId + " true false",
          "RemovePackages 4 " + depId + " true false", "RemovePackages 0 " + probeId + "," + depId + " false false"},
         {"probe", "probe-dep"},
         "Probe was removed.\nProbe Extras was removed.",
         3000},
        {"two entries of one package",
         {{"Tool", "tool"}, {"Tool Settings", "tool"}},
         nullptr,
         {"Resolve 4 tool", "RemovePackages 4 " + toolId + " true false",
          "RemovePackages 0 " + toolId + " false false"},
         {"tool"},
         "Tool and Tool Settings were removed.",
         1000},
        {"PackageKit says done, dpkg disagrees",
         {{"Tool", "tool"}},
         [](const QString &method, const QVariantList &arguments) {
             // Every call succeeds but nothing leaves dpkg's list, so the end text follows dpkg
             // and the row counts as not removed.
             return method == "Resolve" ? RecordingPackageKit::resolved(arguments.value(1).toStringList())
                                        : RecordingPackageKit::success();
         },
         {"Resolve 4 tool", "RemovePackages 4 " + toolId + " true false",
          "RemovePackages 0 " + toolId + " false false"},
         {},
         "Tool was not removed: PackageKit finished, but dpkg still lists tool as installed."},
        {"PackageKit not running",
         {{"Tool", "tool"}},
         [notRunning](const QString &, const QVariantList &) { return notRunning; },
         {"Resolve 4 tool"},
         {},
         "Tool was not removed: the package service is not running."},
        {"polkit not running",
         {{"Tool", "tool"}},
         failing(RecordingPackageKit::error(PackageKitBus::errorNotAuthorized,
                                            "Failed to check for authentication: GDBus.Error:org.freedesktop.DBus."
                                            "Error.ServiceUnknown")),
         {"Resolve 4 tool", "RemovePackages 4 " + toolId + " true false",
          "RemovePackages 0 " + toolId + " false false"},
         {},
         "Tool was not removed: the package service is not running."},
        {"authorisation refused",
         {{"Tool", "tool"}},
         failing(RecordingPackageKit::error(PackageKitBus::errorNotAuthorized, "Failed to obtain authentication.")),
         {"Resolve 4 tool", "RemovePackages 4 " + toolId + " true false",
          "RemovePackages 0 " + toolId + " false false"},
         {},
         "Tool was not removed: authorisation was cancelled or refused."},
        {"simulation refused",
         {{"Tool", "tool"}},
         failing(RecordingPackageKit::error(26, "Cannot get lock"), true),
         {"Resolve 4 tool", "RemovePackages 4 " + toolId + " true false"},
         {},
         "Tool was not removed: PackageKit refused: Cannot get lock."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case, so packages removed in one case are installed again for the
        // next.
        UninstallFixture g;
        g.package("probe", {});
        g.package("probe-dep", {});
        g.package("tool", {});
        // probe-dep needs probe, so any removal of probe would also take probe-dep.
        g.packageKit->dependents = {{"probe", {"probe-dep"}}};
        g.packageKit->answer = c.answer;
        std::vector<std::vector<AppItem>> groups;
        for (const auto &[name, package] : c.rows)
            groups.push_back({packageRow(name, package, package == "tool" ? 1000 : 1500)});
        auto reports = std::make_shared<SummaryReports>(groups);
        auto executor = std::make_shared<UninstallRemover>(&UninstallRemover::removeWithOwnRights, g.context);
        executor->setDelegate(reports);
        executor->executeDelete(groups);
        // The end is waited for instead of a number of lines, since the summary is filled in as
        // the reports arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports->ended(); }, 10000));

        EXPECT_EQ(g.packageKit->calls(), c.calls);
        // Reads dpkg's state after the run, which is what the test judges each package by.
        const auto installed =
            platform::PackageDatabase::stillInstalled(g.context.dpkgRoot, {"probe", "probe-dep", "tool"});
        for (const char *package : {"probe", "probe-dep", "tool"})
            EXPECT_EQ(installed.count(package) == 0, std::find(c.gone.begin(), c.gone.end(), package) != c.gone.end())
                << package;
        // Holds the reports' mutex while reading the summary and freed total, which the report
        // callbacks write.
        std::lock_guard lock(reports->mutex);
        EXPECT_EQ(reports->summary.text(), c.endText);
        EXPECT_EQ(reports->summary.isComplete(), !c.gone.empty());
        EXPECT_EQ(reports->freed, c.freed);
    }
}

// A home that tries to lead the uninstall of a local application outside: related names that
// are links, a bind mount, an icon theme that is a link, Icon= and Exec= paths that climb out,
// a FIFO and a deep tree inside its own folder, and a folder swapped for a link between the
// search and the removal. Nothing outside changes; what was swapped stays and is reported.
TEST_F(UninstallRemoval, AHostileHomeNeverLeadsOutside)
{
    // Everything under outside is checked by the canary at the end; the home is then set up to
    // point at it in each way the test's comment names.
    f.tree.file("outside/keep/data", "canary");
    f.tree.file("outside/icons/hicolor/48x48/apps/mytool.png", "png");
    f.tree.file("outside/tool", "#!/bin/sh\n");
    ::chmod(f.tree.path("outside/tool").c_str(), 0755);
    f.tree.file("outside/mounted/data", "canary");
    Canary canary(f.tree.path("outside"));

    ::chmod(f.tree.file("home/u/.local/bin/mytool", "#!/bin/sh\n").c_str(), 0755);
    f.desktopEntry("home/u/.local/share/applications/mytool.desktop",
                   "Type=Application\nName=My Tool\nExec=mytool\nIcon=mytool\n");
    // Both paths climb out of the home with ..; the test expects neither to become an own file of
    // Climber.
    f.desktopEntry("home/u/.local/share/applications/climber.desktop",
                   "Type=Application\nName=Climber\nIcon=" + f.home("../../outside/keep/data")
                       + "\nExec=" + f.home(".local/bin/../../../../outside/tool") + "\n");
    // Icon= names a folder of the user's with documents in it; Icon= paths are never offered, so
    // it must survive.
    f.desktopEntry("home/u/.local/share/applications/documents.desktop",
                   "Type=Application\nName=Documents\nIcon=" + f.home("Documents") + "\nExec=nothere\n");
    f.tree.file("home/u/Documents/letter.txt", "keep");
    f.tree.link("home/u/.config/mytool", f.tree.path("outside/keep"));
    f.tree.link("home/u/.local/share/icons", f.tree.path("outside/icons"));
    f.tree.link("home/u/.local/share/mytool/escape", f.tree.path("outside"));
    ASSERT_EQ(mkfifo(f.home(".local/share/mytool/pipe").c_str(), 0600), 0);
    // A 300-deep chain of folders inside the application's own data folder, next to a FIFO and a
    // link to outside: the data folder is offered and must be removed as a whole without following
    // the link.
    ASSERT_TRUE(makeChain(f.home(".local/share/mytool"), 300, "d", "leaf", "x"));
    f.tree.file("home/u/.local/state/mytool/log", "x");
    f.tree.folder("home/u/.cache/mytool");
    // A bind mount may not be possible where the test runs; then .cache/mytool is a plain empty
    // folder of the application and is expected among the offered rows.
    const auto mounted = ScopedMount::bind(f.tree.path("outside/mounted"), f.home(".cache/mytool"));

    std::map<QString, AppItem> listed;
    NameClaims claims;
    const platform::PackageDatabase packages;
    DesktopApplications::list(f.context, packages, claims, [&](AppItem item) { listed[item->bundleID] = item; });
    // All three local entries are listed: My Tool, Climber and Documents.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_TRUE(listed["climber"]->ownFiles.empty()) << "a program reached through .. out of the home is not its own";
    EXPECT_TRUE(listed["documents"]->ownFiles.empty());
    const std::vector<AppItem> documents =
        RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*listed["documents"], f.context, packages, claims);
    EXPECT_EQ(pathsOf(documents), std::vector<std::string>{listed["documents"]->path})
        << "an Icon= path is never offered";

    std::vector<AppItem> group =
        RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*listed["mytool"], f.context, packages, claims);
    std::vector<std::string> offered;
    for (const AppItem &item : group)
        offered.push_back(item->name.toStdString());
    // The first row is the application itself, so only the related rows after it are sorted before
    // comparing.
    std::sort(offered.begin() + 1, offered.end());
    std::vector<std::string> expected = {"My Tool", ".local/bin/mytool", ".local/share/mytool", ".local/state/mytool"};
    if (!mounted)
        expected.insert(expected.begin() + 1, ".cache/mytool");
    EXPECT_EQ(offered, expected) << "no link, no bind mount, no icon behind a link is offered";

    // The state folder becomes a link to the outside after the search.
    ASSERT_EQ(std::rename(f.home(".local/state/mytool").c_str(), f.home("moved-state").c_str()), 0);
    // The state folder is moved away and a link to outside takes its name after the search, so the
    // removal meets something other than what was listed.
    f.tree.link("home/u/.local/state/mytool", f.tree.path("outside/keep"));
    auto reports = std::make_shared<SummaryReports>(std::vector<std::vector<AppItem>>{group});
    auto executor = std::make_shared<UninstallRemover>(&UninstallRemover::removeWithOwnRights, f.context);
    executor->setDelegate(reports);
    executor->executeDelete({group});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports->ended(); }, 20000));

    EXPECT_TRUE(canary.unchanged());
    EXPECT_TRUE(exists(f.home("Documents/letter.txt")));
    EXPECT_FALSE(exists(f.home(".local/share/mytool")));
    EXPECT_FALSE(exists(f.home(".local/bin/mytool")));
    EXPECT_TRUE(exists(f.home(".local/state/mytool"))) << "what was swapped in is not removed";
    std::lock_guard lock(reports->mutex);
    EXPECT_FALSE(reports->summary.isComplete());
    // One of My Tool's files stayed: the swapped state folder, reported with the path the link now
    // occupies.
    EXPECT_EQ(reports->summary.text(), "My Tool: 1 of its files stayed (a file could not be removed: "
                                           + QString::fromStdString(f.home(".local/state/mytool")) + ").");
}

// A local entry that opens a file of the user's with a system program: the file is what the
// program opens, never the application, so only the entry is offered and removed.
TEST_F(UninstallRemoval, AFileAnEntryOpensIsNeverItsProgram)
{
    ::chmod(f.tree.file("system/usr/bin/vlc", "ELF").c_str(), 0755);
    f.tree.file("home/u/Videos/movie.mkv", "frames");
    Canary videos(f.home("Videos"));
    // Exec runs a system program on a file in the user's videos; that file is an argument, not the
    // entry's program.
    f.desktopEntry("home/u/.local/share/applications/movie.desktop",
                   "Type=Application\nName=Movie\nExec=vlc " + f.home("Videos/movie.mkv") + "\n");

    std::map<QString, AppItem> listed;
    NameClaims claims;
    const platform::PackageDatabase packages;
    DesktopApplications::list(f.context, packages, claims, [&](AppItem item) { listed[item->bundleID] = item; });
    ASSERT_EQ(listed.count("movie"), 1u);
    // Nothing is counted as the entry's own files, so the movie is not offered with it.
    EXPECT_TRUE(listed["movie"]->ownFiles.empty());
    const std::vector<AppItem> group =
        RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*listed["movie"], f.context, packages, claims);
    ASSERT_EQ(pathsOf(group), std::vector<std::string>{listed["movie"]->path});

    auto reports = std::make_shared<SummaryReports>(std::vector<std::vector<AppItem>>{group});
    auto executor = std::make_shared<UninstallRemover>(&UninstallRemover::removeWithOwnRights, f.context);
    executor->setDelegate(reports);
    executor->executeDelete({group});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports->ended(); }, 20000));

    // Removing the group deletes just the entry; the videos folder is checked unchanged by its
    // canary.
    EXPECT_FALSE(exists(listed["movie"]->path));
    EXPECT_TRUE(videos.unchanged());
    std::lock_guard lock(reports->mutex);
    EXPECT_TRUE(reports->summary.isComplete());
}
