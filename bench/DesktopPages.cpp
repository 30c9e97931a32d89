// How long a user waits for each page's list on a full desktop (bench/make-desktop.py): the
// real page controllers under the offscreen platform, every service pointed at the fixture,
// timed from showing the page (or pressing its Scan or refresh) until its model holds the
// rows and the window has been painted once. Warm: the fixture is read once before.
//   bench/run DesktopPages [--page WORD] [--rounds N] [scale ...]
//                                        each page (or those whose name holds WORD), at each
//                                        scale of the fixture (default 1), 7 rounds
//   bench/run DesktopPages --start [scale]   the app's start to its first painted window, and
//                                            its resident memory then and once the pages'
//                                            own listings have ended
#include "BenchSupport.h"

#include "app/AppDelegate.h"
#include "app/PageSwitcher.h"
#include "app/PumicorApplication.h"
#include "disks/DiskManagerPage.h"
#include "disks/VolumeManager.h"
#include "internet/BrowserTableModel.h"
#include "internet/InternetCleanupPage.h"
#include "junk/JunkCleanerPage.h"
#include "platform/DesktopServices.h"
#include "platform/Log.h"
#include "platform/ModalRunner.h"
#include "platform/MountTable.h"
#include "platform/Run.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"
#include "platform/Workspace.h"
#include "quitapps/CpuMonitor.h"
#include "quitapps/MemoryMonitor.h"
#include "quitapps/QuitAppsPage.h"
#include "startup/StartupItemsPage.h"
#include "tray/TrayHost.h"
#include "uninstaller/UninstallTableModel.h"
#include "uninstaller/UninstallerPage.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sys/resource.h>

namespace {

// The start-up volume only: nothing of the machine's other volumes is looked at.
class RootOnly : public platform::MountTable {
public:
    // Reports a single mount at the root, whatever the machine really has mounted.
    std::vector<Mount> mounts() const override { return {Mount{1, 0, 0, "/", "ext4", "/dev/root"}}; }
    // Every path's space query succeeds with the same fixed figures, so no real volume is read.
    bool space(const std::string &, Space &space) const override
    {
        space = {1, 1};
        return true;
    }
    Disk disk(unsigned, unsigned) const override { return {}; }
    std::vector<Mount> pseudoMounts() const override { return {}; }
};

// Drops every message and reports that no debug output is wanted.
class QuietLog : public platform::Log {
public:
    void write(const QString &) override {}
    void debug(const QString &) override {}
    bool wantsDebug() const override { return false; }
};

// No dialog is shown: each is answered at once as if dismissed.
class DismissingModal : public platform::ModalRunner {
public:
    // Returns 0 at once without showing the dialog.
    int exec(QDialog *) override { return 0; }
    void open(QDialog *) override {}
};

// The desktop is never asked to open anything.
class NoWorkspace : public platform::Workspace {
public:
    bool openUrl(const QUrl &) override { return false; }
    bool openPath(const std::string &) override { return false; }
    bool revealInFileManager(const std::vector<std::string> &) override { return false; }
    bool openSystemSettings() override { return false; }
};

// Where the fixture's roots are, and the deps of each page over them.
struct Desktop {
    // Absolute path of the generated fixture; home, system and proc below are all folders inside
    // it.
    std::string root;
    // Only carried through to the printed table.
    double scale = 1;
    std::string user = "u";
    std::string home() const { return root + "/home/u"; }
    std::string system() const { return root + "/system"; }
    std::string proc() const { return root + "/proc"; }

    // Puts every standard folder inside the fixture; only the uid is the real user's, from getuid.
    platform::StandardFolders::Roots folders() const
    {
        platform::StandardFolders::Roots roots;
        roots.home = home();
        roots.cacheHome = home() + "/.cache";
        roots.dataHome = home() + "/.local/share";
        // The order here is also the order of XDG_DATA_DIRS and of the application folders the
        // Quit Apps page searches.
        roots.dataDirs = {roots.dataHome + "/flatpak/exports/share", system() + "/var/lib/flatpak/exports/share",
                          system() + "/usr/local/share", system() + "/usr/share", system() + "/var/lib/snapd/desktop"};
        roots.configHome = home() + "/.config";
        roots.stateHome = home() + "/.local/state";
        roots.configDirs = {system() + "/etc/xdg"};
        roots.programFolders = {system() + "/usr/bin"};
        roots.downloadDir = home() + "/Downloads";
        roots.tmpDir = root + "/tmp";
        roots.systemRoot = system();
        roots.userName = user;
        roots.uid = ::getuid();
        return roots;
    }

    // Before the application object: the program's own files and every XDG lookup land in the
    // fixture too.
    void setEnvironment() const
    {
        // The same roots that installServices hands to StandardFolders, so the environment and the
        // service agree.
        const platform::StandardFolders::Roots roots = folders();
        setenv("HOME", roots.home.c_str(), 1);
        setenv("USER", user.c_str(), 1);
        setenv("XDG_CONFIG_HOME", roots.configHome.c_str(), 1);
        setenv("XDG_DATA_HOME", roots.dataHome.c_str(), 1);
        setenv("XDG_CACHE_HOME", roots.cacheHome.c_str(), 1);
        setenv("XDG_STATE_HOME", roots.stateHome.c_str(), 1);
        std::string dirs;
        // Joined with ':' and no leading separator: three folders a, b and c give "a:b:c".
        for (const std::string &dir : roots.dataDirs)
            dirs += (dirs.empty() ? "" : ":") + dir;
        setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
        // Only the first entry is used; folders() sets exactly one.
        setenv("XDG_CONFIG_DIRS", roots.configDirs.front().c_str(), 1);
        setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
        // The last argument 0 keeps a platform the environment already names; otherwise Qt runs
        // offscreen, with no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }

    // Replaces these five shared services; runPages calls it for each fixture, and startChild
    // calls it after addDesktopServices so these take the place of the desktop's own.
    void installServices() const
    {
        platform::Services &services = platform::services();
        services.log = std::make_shared<QuietLog>();
        services.modal = std::make_shared<DismissingModal>();
        services.folders = std::make_shared<platform::StandardFolders>(folders());
        services.mounts = std::make_shared<RootOnly>();
        services.workspace = std::make_shared<NoWorkspace>();
    }

    UninstallerDeps uninstaller() const
    {
        UninstallerDeps deps;
        deps.dpkgRoot = system();
        deps.flatpakSystem = system() + "/var/lib/flatpak";
        deps.snapDesktopFolder = system() + "/var/lib/snapd/desktop/applications";
        deps.desktops = {QStringLiteral("GNOME")};
        deps.packageKit = nullptr; // the listing never asks it; only a removal does
        return deps;
    }

    // The running-application listing reads the fixture's proc folder instead of the machine's.
    QuitAppsDeps quitApps() const
    {
        QuitAppsDeps deps;
        RunningApplications::Roots roots;
        roots.proc = proc();
        for (const std::string &dir : folders().dataDirs)
            roots.applicationDirs.push_back(dir + "/applications");
        // The user's own application folder goes first, ahead of every data folder's applications
        // folder.
        roots.applicationDirs.insert(roots.applicationDirs.begin(), home() + "/.local/share/applications");
        roots.uid = ::getuid();
        roots.self = int(::getpid());
        auto running = std::make_shared<RunningApplications>(roots);
        // Both closures hold the same RunningApplications through the shared pointer, so it lives
        // as long as the deps do.
        deps.applications = [running] { return running->list(); };
        deps.residentBytes = [running](int pid) { return running->residentBytes(pid); };
        deps.forceQuit = nullptr;
        deps.cpuMonitor = std::make_shared<CpuMonitor>(proc());
        deps.memoryMonitor = std::make_shared<MemoryMonitor>(proc());
        deps.smartAttribute = nullptr; // the disk's temperature is the machine's, and comes a minute later
        return deps;
    }

    // No browser runs: the scan goes straight on.
    InternetCleanupDeps internet() const
    {
        InternetCleanupDeps deps;
        deps.home.folder = home();
        deps.home.userName = QString::fromStdString(user);
        // Always an empty list, so no browser is seen as running.
        deps.running = [] { return std::vector<RunningApplication>{}; };
        deps.holders = nullptr;
        deps.end = nullptr;
        deps.isRunning = nullptr;
        return deps;
    }

    // The three pages that take deps are built over the fixture; every other id, 0 among them, is
    // made by AppDelegate::createViewWith.
    std::unique_ptr<ToolController> page(int id) const
    {
        switch (id) {
        case UninstallerPage::viewID:
            return std::make_unique<UninstallerPage>(uninstaller());
        case QuitAppsPage::viewID:
            return std::make_unique<QuitAppsPage>(quitApps());
        case InternetCleanupPage::viewID:
            return std::make_unique<InternetCleanupPage>(internet());
        default:
            return AppDelegate::createViewWith(id);
        }
    }
};

// The folder name carries the scale through %g, which drops trailing zeros: scale 1 gives
// bench/out/desktop-1 and 0.5 gives bench/out/desktop-0.5.
Desktop generate(double scale)
{
    char name[64];
    std::snprintf(name, sizeof name, "bench/out/desktop-%g", scale);
    Desktop desktop{std::filesystem::absolute(name).string(), scale};
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.start("python3",
                {"bench/make-desktop.py", QString::fromStdString(desktop.root), "--scale", QString::number(scale)});
    // Waits with no time limit; a script that fails or crashes ends the whole benchmark with
    // status 1.
    if (!maker.waitForFinished(-1) || maker.exitCode() != 0) {
        std::fprintf(stderr, "bench/make-desktop.py failed\n");
        std::exit(1);
    }
    // The script's own output is printed as it is, under the fixture's heading.
    std::printf("fixture %s (scale %g):\n%s", desktop.root.c_str(), scale, maker.readAllStandardOutput().constData());
    return desktop;
}

// Resident memory in KB from /proc/self/status; 0 when no VmRSS line is found.
uint64_t residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6));
    return 0;
}

// Processor time of this process and of its children that ended, user and system.
double processorSeconds()
{
    double total = 0;
    // RUSAGE_CHILDREN covers only children that have ended and been waited for, so a tool still
    // running is not counted yet.
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        // Seconds and microseconds are summed apart: 1 s 600000 us of user time plus 0 s 500000 us
        // of system time gives 1 + 1.1 = 2.1 s.
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Both stay -1 when the wait gives up, which is how a timed-out round shows in the table.
struct Timing {
    double wall = -1;
    double processor = -1;
};

// Runs the event loop until `done` holds, then paints the window once; the time since `start`
// was called, or none after a minute.
Timing untilShown(QWidget &window, const std::function<void()> &start, const std::function<bool()> &done)
{
    // The clocks start before start() runs, so the work start() does itself is counted.
    QElapsedTimer timer;
    timer.start();
    const double processor = processorSeconds();
    start();
    QEventLoop loop;
    QTimer poll;
    Timing timing;
    // On success the window is repainted at once, inside the timed span, so the time includes one
    // full paint of the list.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            window.repaint();
            timing = {timer.nsecsElapsed() / 1e9, processorSeconds() - processor};
            loop.quit();
        } else if (timer.elapsed() > 60000) {
            loop.quit();
        }
    });
    // Checking every millisecond bounds how late completion can be noticed.
    poll.start(1);
    loop.exec();
    return timing;
}

// Lets the event loop run for a while: what a page started as it was made settles.
void settle(int ms)
{
    // A nested loop that processes events for `ms` milliseconds and then returns.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One page's measure: how its list starts (on making the page when `press` is empty), when it
// is complete, and how many rows it then shows.
struct PageMeasure {
    // Also what --page matches against, as a substring.
    const char *name;
    int id;
    // Empty when the list begins just by making the page.
    std::function<void(ToolController &)> press;
    std::function<bool(ToolController &)> listed;
    // Read once the round has ended, whether or not the list completed.
    std::function<size_t(ToolController &)> rows;
};

// An unchecked static_cast: the caller must pass a page actually made for the matching id.
template <typename Page> Page &as(ToolController &page)
{
    return static_cast<Page &>(page);
}

std::vector<PageMeasure> pageMeasures()
{
    // Signals that say a listing ended are caught by the page's own flags where it has them,
    // else by what its model holds.
    return {
        {"Uninstaller listing (show)", UninstallerPage::viewID, nullptr,
         [](ToolController &p) {
             // Both conditions are needed: rows may already be present while a listing is still
             // running, and a page that has not begun has no rows.
             return !as<UninstallerPage>(p).model().isListing() && as<UninstallerPage>(p).model().rowCount() > 0;
         },
         [](ToolController &p) { return size_t(as<UninstallerPage>(p).model().rowCount()); }},
        {"Uninstaller listing (refresh)", UninstallerPage::viewID,
         [](ToolController &p) { as<UninstallerPage>(p).model().refresh(); },
         [](ToolController &p) {
             return !as<UninstallerPage>(p).model().isListing() && as<UninstallerPage>(p).model().rowCount() > 0;
         },
         [](ToolController &p) { return size_t(as<UninstallerPage>(p).model().rowCount()); }},
        {"Internet Cleanup scan", InternetCleanupPage::viewID,
         [](ToolController &p) { as<InternetCleanupPage>(p).model().scan(); },
         [](ToolController &p) {
             // Only the results face counts as done; the row figure is then the sum of each
             // browser's kinds.
             return as<InternetCleanupPage>(p).model().face() == InternetCleanupPageModel::Face::Results;
         },
         [](ToolController &p) {
             size_t kinds = 0;
             for (const auto &browser : as<InternetCleanupPage>(p).model().browsers())
                 kinds += browser->kinds.size();
             return kinds;
         }},
        {"Startup Items listing", StartupItemsPage::viewID, nullptr,
         [](ToolController &p) { return as<StartupItemsPage>(p).model().rowCount() > 0; },
         [](ToolController &p) { return size_t(as<StartupItemsPage>(p).model().rowCount()); }},
        {"Quit APPs listing (show)", QuitAppsPage::viewID, nullptr,
         [](ToolController &p) {
             return !as<QuitAppsPage>(p).model().isBusy() && !as<QuitAppsPage>(p).model().rows().empty();
         },
         [](ToolController &p) { return as<QuitAppsPage>(p).model().rows().size(); }},
        {"Quit APPs listing (refresh)", QuitAppsPage::viewID,
         [](ToolController &p) { as<QuitAppsPage>(p).model().refresh(); },
         [](ToolController &p) {
             return !as<QuitAppsPage>(p).model().isBusy() && !as<QuitAppsPage>(p).model().rows().empty();
         },
         [](ToolController &p) { return as<QuitAppsPage>(p).model().rows().size(); }},
        {"Junk scan", 0, [](ToolController &p) { as<JunkCleanerPage>(p).model().scan(); },
         // The review panel may show a moment before the rows arrive.
         [](ToolController &p) {
             JunkPageModel &model = as<JunkCleanerPage>(p).model();
             return model.panel() == JunkPageModel::Panel::Review && !model.categories().empty();
         },
         [](ToolController &p) {
             // Counts the detail children of every category, not the categories themselves.
             size_t items = 0;
             for (const auto &category : as<JunkCleanerPage>(p).model().categories())
                 items += category->detailChildren.size();
             return items;
         }},
        {"Disk Manager listing", DiskManagerPage::viewID, nullptr,
         [](ToolController &p) {
             const DiskManagerPageModel &model = as<DiskManagerPage>(p).model();
             return !model.isRefreshing() && !model.volumes().empty();
         },
         [](ToolController &p) { return as<DiskManagerPage>(p).model().volumes().size(); }},
    };
}

// One timed round of a page, in a window of the page's size; -1 when it never listed.
Timing timePage(const Desktop &desktop, const PageMeasure &measure, size_t &rows)
{
    // A fresh window each round, at the tool page's size, so painting costs the same as in the
    // app.
    QWidget window;
    window.resize(kToolPageWidth, kToolPageHeight);
    window.show();
    std::unique_ptr<ToolController> page;
    // Runs either before timing, for pages with a button, or as the timed start itself.
    const auto make = [&] {
        VolumeManager::changeIValue();
        page = desktop.page(measure.id);
        page->pageWidget()->setParent(&window);
        page->pageWidget()->setGeometry(0, 0, kToolPageWidth, kToolPageHeight);
        page->pageWidget()->show();
        // The Disk Manager page's list is begun by refresh, as startChild does for it too.
        if (measure.id == DiskManagerPage::viewID)
            as<DiskManagerPage>(*page).model().refresh();
    };
    Timing timing;
    if (measure.press) {
        make();
        // What the page lists as it is made ends first, as it would before a user's click.
        settle(10);
        // Where a page lists on being made and is then refreshed, that first listing is awaited
        // untimed, so the timed refresh does not overlap it.
        if (measure.id == UninstallerPage::viewID || measure.id == QuitAppsPage::viewID)
            untilShown(
                window, [] {}, [&] { return measure.listed(*page); });
        timing = untilShown(
            window, [&] { measure.press(*page); }, [&] { return measure.listed(*page); });
    } else {
        // The page is null until make runs inside untilShown, hence the check.
        timing = untilShown(window, make, [&] { return page && measure.listed(*page); });
    }
    // Taken even from a round that timed out, so the count may be partial.
    rows = page ? measure.rows(*page) : 0;
    page.reset();
    // Background runs started in this round are stopped and awaited for up to 30 s, so none
    // carries work into the next round.
    platform::Run::stopAll();
    platform::Run::waitAll(std::chrono::seconds(30));
    settle(5);
    return timing;
}

int runPages(const std::vector<Desktop> &desktops, const std::string &only, int rounds)
{
    struct Row {
        std::string page;
        double scale;
        size_t rows;
        double first, median, fastest, processor;
    };
    std::vector<Row> table;
    for (const Desktop &desktop : desktops) {
        const double scale = desktop.scale;
        // Each fixture's services replace the previous one's before its pages are measured.
        desktop.installServices();
        for (const PageMeasure &measure : pageMeasures()) {
            // An empty filter matches every name, since find of an empty string returns 0.
            if (std::string(measure.name).find(only) == std::string::npos)
                continue;
            // Filled by every round; the table keeps the last round's count.
            size_t rows = 0;
            // The warm-up fills the file cache; it is also the process's first listing, which
            // alone reads what the program then shares (the package database).
            const Timing first = timePage(desktop, measure, rows);
            std::vector<double> times, processor;
            for (int round = 0; round < rounds; ++round) {
                const Timing timing = timePage(desktop, measure, rows);
                times.push_back(timing.wall);
                processor.push_back(timing.processor);
            }
            table.push_back({measure.name, scale, rows, first.wall, bench::median(times), bench::minimum(times),
                             bench::median(processor)});
            std::printf("  %-32s scale %-4g %6zu rows  first %8.1f ms  median %8.1f ms  fastest %8.1f ms  processor "
                        "%8.1f ms\n",
                        measure.name, scale, rows, first.wall * 1e3, bench::median(times) * 1e3,
                        bench::minimum(times) * 1e3, bench::median(processor) * 1e3);
            // Flushed per page, so progress shows even when the output goes to a pipe.
            std::fflush(stdout);
        }
    }
    bench::printConditions();
    std::printf("%d rounds each after one warm-up (first: the warm-up itself); from showing the page (or pressing "
                "its button) to its list painted; processor time is the program's and its tools', user and system\n"
                "| page | scale | rows | first ms | median ms | fastest ms | processor ms (median) |\n"
                "|---|---|---|---|---|---|---|\n",
                rounds);
    for (const Row &row : table)
        std::printf("| %s | %g | %zu | %.1f | %.1f | %.1f | %.1f |\n", row.page.c_str(), row.scale, row.rows,
                    row.first * 1e3, row.median * 1e3, row.fastest * 1e3, row.processor * 1e3);
    return 0;
}

// The app as the program starts it, on the fixture: prints "painted <KB>" once the main window
// is first painted and "settled <KB>" once the pages' own listings at the start have ended.
int startChild(const Desktop &desktop, int &argc, char **argv)
{
    // Set before the application object exists, so everything it reads at start comes from the
    // fixture.
    desktop.setEnvironment();
    PumicorApplication app(argc, argv);
    // installServices runs after addDesktopServices, so its services take the place of the ones
    // set on the lines before it.
    platform::services().modal = std::make_shared<platform::QtModalRunner>();
    platform::addDesktopServices(platform::services());
    desktop.installServices();

    std::map<int, ToolController *> pages;
    AppDeps deps;
    // Records a plain pointer to each page made; the page itself is returned to the caller.
    deps.tools = [&](int id) {
        auto page = desktop.page(id);
        if (id == DiskManagerPage::viewID)
            as<DiskManagerPage>(*page).model().refresh();
        pages[id] = page.get();
        return page;
    };
    // Always an empty pointer.
    deps.trayHost = [] { return std::unique_ptr<TrayHost>(); };
    deps.workspace = platform::services().workspace;

    // An application-wide filter that acts on the first Paint event of any object; the printed
    // line holds resident KB and processor time already in milliseconds.
    struct FirstPaint : QObject {
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !seen) {
                seen = true;
                // After the paint pass this event belongs to.
                QTimer::singleShot(0, [] {
                    std::printf("painted %llu %.1f\n", (unsigned long long)residentKb(), processorSeconds() * 1e3);
                    std::fflush(stdout);
                });
            }
            // Returns false, so the paint event is still delivered.
            return false;
        }
    } firstPaint;
    app.installEventFilter(&firstPaint);

    AppDelegate delegate(PageSwitcher::returnViewMan(), deps);
    delegate.buildView();
    delegate.applicationDidFinishLaunching();

    QTimer poll;
    // Every 5 ms, checks whether the first paint has happened and the four pages' start listings
    // have ended; the same conditions the page rounds use.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *uninstaller = static_cast<UninstallerPage *>(pages[UninstallerPage::viewID]);
        auto *quitApps = static_cast<QuitAppsPage *>(pages[QuitAppsPage::viewID]);
        auto *startup = static_cast<StartupItemsPage *>(pages[StartupItemsPage::viewID]);
        const auto *disks = static_cast<DiskManagerPage *>(pages[DiskManagerPage::viewID]);
        if (!firstPaint.seen || uninstaller->model().isListing() || uninstaller->model().rowCount() == 0
            || quitApps->model().isBusy() || startup->model().rowCount() == 0 || disks->model().isRefreshing())
            return;
        std::printf("settled %llu\n", (unsigned long long)residentKb());
        std::fflush(stdout);
        // Ends at once, with no destructors and no event-loop unwinding; stdout was flushed just
        // before, since _Exit does not flush.
        std::_Exit(0);
    });
    poll.start(5);
    return app.exec();
}

int runStart(const std::string &self, double scale)
{
    const Desktop desktop = generate(scale);
    // The loop below runs rounds + 1 starts; round 0 only warms the cache.
    constexpr int rounds = 9;
    std::vector<double> painted, settled, paintedKb, settledKb, paintedProcessor;
    for (int round = 0; round <= rounds; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        // The child is this same program in --start-child mode, on the fixture folder.
        child.start(QString::fromStdString(self), {"--start-child", QString::fromStdString(desktop.root)});
        double paintTime = -1, settleTime = -1;
        unsigned long long paintKb = 0, settleKb = 0;
        double paintProcessor = 0;
        // Reads until the settled line comes; the loop also ends when 60 s pass with no data and
        // no whole line is left.
        while (child.waitForReadyRead(60000) || child.canReadLine()) {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("painted ")) {
                    paintTime = timer.nsecsElapsed() / 1e9;
                    // "painted KB ms": the second word is resident KB, the third processor
                    // milliseconds, so the table prints it without scaling.
                    const QList<QByteArray> words = line.split(' ');
                    paintKb = words.value(1).toULongLong();
                    paintProcessor = words.value(2).toDouble();
                } else if (line.startsWith("settled ")) {
                    settleTime = timer.nsecsElapsed() / 1e9;
                    // mid(8) skips "settled " and leaves the KB figure.
                    settleKb = line.mid(8).toULongLong();
                }
            }
            if (settleTime >= 0)
                break;
        }
        child.waitForFinished(10000);
        // A single start without both lines ends the whole measurement with status 1.
        if (paintTime < 0 || settleTime < 0) {
            std::fprintf(stderr, "the app did not start\n");
            return 1;
        }
        if (round == 0)
            continue; // warms the cache
        painted.push_back(paintTime);
        settled.push_back(settleTime);
        paintedKb.push_back(double(paintKb));
        paintedProcessor.push_back(paintProcessor);
        settledKb.push_back(double(settleKb));
    }
    bench::printConditions();
    std::printf("%d starts after one warm-up, from starting the process\n| app start, scale %g | median | fastest |\n"
                "|---|---|---|\n",
                rounds, scale);
    std::printf("| first paint (ms) | %.1f | %.1f |\n", bench::median(painted) * 1e3, bench::minimum(painted) * 1e3);
    std::printf("| processor time to first paint (ms) | %.1f | %.1f |\n", bench::median(paintedProcessor),
                bench::minimum(paintedProcessor));
    std::printf("| start listings ended (ms) | %.1f | %.1f |\n", bench::median(settled) * 1e3,
                bench::minimum(settled) * 1e3);
    // KB over 1024 gives MB: 204800 KB prints as 200.0.
    std::printf("| resident memory at first paint (MB) | %.1f | %.1f |\n", bench::median(paintedKb) / 1024,
                bench::minimum(paintedKb) / 1024);
    std::printf("| resident memory once listed (MB) | %.1f | %.1f |\n", bench::median(settledKb) / 1024,
                bench::minimum(settledKb) / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Exactly two arguments mark the child of runStart; its Desktop has the default scale.
    if (arguments.size() == 2 && arguments[0] == "--start-child")
        return startChild(Desktop{arguments[1]}, argc, argv);
    if (!arguments.empty() && arguments[0] == "--start") {
        // The parent shows no window, so a core application is enough for QProcess.
        QCoreApplication app(argc, argv);
        return runStart(std::filesystem::canonical("/proc/self/exe").string(),
                        arguments.size() > 1 ? std::stod(arguments[1]) : 1.0);
    }
    std::vector<Desktop> desktops;
    std::string only;
    int rounds = 7;
    // --page WORD and --rounds N, at least 1, take the next argument; anything else is a fixture
    // scale, parsed with stod.
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--page" && i + 1 < arguments.size())
            only = arguments[++i];
        else if (arguments[i] == "--rounds" && i + 1 < arguments.size())
            rounds = std::max(1, std::stoi(arguments[++i]));
        else
            desktops.push_back(generate(std::stod(arguments[i])));
    }
    if (desktops.empty())
        desktops.push_back(generate(1.0));
    // The program's own files and the environment's lookups go to the first fixture.
    desktops.front().setEnvironment();
    // Made after setEnvironment, so the offscreen platform and the XDG folders apply.
    QApplication app(argc, argv);
    return runPages(desktops, only, rounds);
}
