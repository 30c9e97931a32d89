#include "shared/ApplicationMatcher.h"
#include "platform/Services.h"
#include "platform/TopWindows.h"
#include "shared/RunningApplications.h"
#include "support/FakeProc.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

// What a GNOME or KDE session, Flatpak and Snap record of each launch, as /proc shows it.
TEST(DesktopLaunches, EveryProcessOfAnApplicationIsFoundByWhatTheDesktopRecorded)
{
    FakeProc proc;
    const std::string terminalScope = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                      "app-org.gnome.Terminal.slice/vte-spawn-5d2c.scope\n";
    const auto launched = [&](int pid, const std::string &comm, const std::vector<std::string> &argv, uint64_t start,
                              const std::string &cgroup) {
        proc.process(pid, 1, comm, argv, start);
        proc.tree.file("proc/" + std::to_string(pid) + "/cgroup", cgroup);
    };
    const auto unit = [](const std::string &name) {
        return "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + name + "\n";
    };
    // The wrapper script the entry runs is gone by now: the browser runs a program no entry names.
    proc.entry("google-chrome", "Google Chrome", "/usr/bin/google-chrome-stable %U");
    proc.entry("org.gnome.TextEditor", "Text Editor", "gnome-text-editor %U");
    proc.entry("org.mozilla.firefox", "Firefox (Flatpak)",
               "/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=firefox org.mozilla.firefox @@u %u @@");
    proc.entry("org.gimp.GIMP", "GIMP", "/usr/bin/flatpak run --command=gimp-2.10 org.gimp.GIMP @@ %U @@");
    proc.entry("spotify_spotify", "Spotify", "env BAMF_DESKTOP_FILE_HINT=x /snap/bin/spotify %U");
    proc.entry("org.kde.konsole", "Konsole", "konsole");
    proc.entry("firefox", "Firefox", "firefox %u");
    proc.entry("libreoffice-writer", "LibreOffice Writer", "libreoffice --writer %U");
    const std::string firefox = proc.program("firefox");

    launched(1000, "chrome", {"/opt/google/chrome/chrome"}, 100, unit("app-gnome-google\\x2dchrome-1000.scope"));
    launched(1001, "chrome", {"/opt/google/chrome/chrome", "--type=renderer"}, 101,
             unit("app-gnome-google\\x2dchrome-1000.scope"));
    launched(1002, "chrome_crashpad", {"/opt/google/chrome/chrome_crashpad_handler"}, 102,
             unit("app-gnome-google\\x2dchrome-1000.scope"));
    // Two windows, two instances.
    launched(1100, "gnome-text-edit", {"gnome-text-editor"}, 110, unit("app-gnome-org.gnome.TextEditor-1100.scope"));
    launched(1200, "gnome-text-edit", {"gnome-text-editor", "b.txt"}, 120,
             unit("app-gnome-org.gnome.TextEditor-1200.scope"));
    launched(1299, "bwrap", {"bwrap", "--args", "41"}, 129, unit("app-flatpak-org.mozilla.firefox-1299.scope"));
    launched(1300, "firefox", {"/app/lib/firefox/firefox"}, 130, unit("app-flatpak-org.mozilla.firefox-1299.scope"));
    // Started from a terminal: only the sandbox says what it is.
    launched(1400, "gimp-2.10", {"/app/bin/gimp-2.10"}, 140, terminalScope);
    proc.tree.file("proc/1400/root/.flatpak-info",
                   "[Application]\nname=org.gimp.GIMP\nruntime=runtime/org.gnome.Platform\n"
                   "\n[Instance]\ninstance-id=2817\n");
    launched(1500, "spotify", {"/snap/spotify/67/usr/share/spotify/spotify"}, 150,
             unit("snap.spotify.spotify-2c4e5a0e-1f3b-4b0d-9c1f-7d1e2b3a4c5d.scope"));
    // KDE names a service; this machine still mounts the legacy hierarchies.
    launched(1600, "konsole", {"/usr/bin/konsole"}, 160,
             "12:pids:/user.slice/user-1000.slice\n1:name=systemd:/user.slice/user-1000.slice/user@1000.service/"
             "app.slice/app-org.kde.konsole@a1b2c3.service\n");
    launched(1700, "firefox", {firefox}, 170, terminalScope);
    launched(1701, "Web Content", {firefox, "-contentproc"}, 171, terminalScope);
    proc.runs(1700, firefox);
    proc.runs(1701, firefox);
    // LibreOffice from its wrapper; a scope whose id no entry has says nothing.
    launched(1800, "soffice.bin", {"/usr/lib/libreoffice/program/soffice.bin", "--writer"}, 180,
             unit("app-gnome-libreoffice\\x2dwriter-1800.scope"));
    launched(1850, "oosplash", {"/usr/lib/libreoffice/program/oosplash"}, 185,
             unit("app-gnome-libreoffice\\x2dcalc-1850.scope"));
    launched(1900, "bash", {"bash"}, 190, terminalScope);
    // An id is the unit's whole id, never its last word.
    proc.entry("bar", "Bar", "bar");
    launched(1950, "foo-bar", {"/opt/foo/foo-bar"}, 195, unit("app-gnome-foo-bar-1950.scope"));

    const std::vector<std::pair<QString, std::vector<int>>> expected = {
        {"Google Chrome", {1000, 1001, 1002}},
        {"Text Editor", {1100, 1200}},
        {"Firefox (Flatpak)", {1299, 1300}},
        {"GIMP", {1400}},
        {"Spotify", {1500}},
        {"Konsole", {1600}},
        {"Firefox", {1700, 1701}},
        {"LibreOffice Writer", {1800}},
    };
    RunningApplications lister(proc.roots(::getuid(), 99999));
    const std::vector<RunningApplication> apps = lister.list();
    std::vector<std::pair<QString, std::vector<int>>> found;
    for (const RunningApplication &app : apps) {
        std::vector<int> pids;
        for (const platform::ProcessId &process : app.processes)
            pids.push_back(process.pid);
        found.emplace_back(app.name, pids);
        EXPECT_EQ(app.pid, app.processes.front().pid) << app.name.toStdString();
    }
    EXPECT_EQ(found, expected);
}

// app[-<launcher>]-<id>-<random>.scope and app[-<launcher>]-<id>[@<random>].service: the
// launcher is one word, the id the whole rest, never a tail of it.
TEST(DesktopLaunches, UnitNamesGiveTheirApplicationIds)
{
    const std::pair<const char *, std::vector<std::string>> cases[] = {
        {"app-gnome-google\\x2dchrome-4711.scope", {"gnome-google-chrome", "google-chrome"}},
        {"app-gnome-google-chrome-4711.scope", {"gnome-google-chrome", "google-chrome"}},
        {"app-gnome-foo-bar-1.scope", {"gnome-foo-bar", "foo-bar"}},
        {"app-google\\x2dchrome-4711.scope", {"google-chrome"}},
        {"app-org.kde.konsole@a1b2c3.service", {"org.kde.konsole"}},
        {"app-org.kde.dolphin.service", {"org.kde.dolphin"}},
        {"app-kde-org.kde.dolphin@0.service", {"kde-org.kde.dolphin", "org.kde.dolphin"}},
        {"app-flatpak-org.mozilla.firefox-12.scope", {"flatpak-org.mozilla.firefox", "org.mozilla.firefox"}},
        {"app-x.scope", {}},
        {"app--1.scope", {}},
        {"app-@1.service", {}},
        {"vte-spawn-5d2c.scope", {}},
        {"app.slice", {}},
        {"", {}},
    };
    for (const auto &[unit, ids] : cases)
        EXPECT_EQ(ApplicationMatcher::unitApplicationIds(unit), ids) << unit;
}

namespace {

std::vector<std::pair<int, QString>> listed(RunningApplications &lister)
{
    std::vector<std::pair<int, QString>> found;
    for (const RunningApplication &app : lister.list())
        for (const platform::ProcessId &process : app.processes)
            found.emplace_back(process.pid, app.name);
    return found;
}

} // namespace

// snapd starts each app of a snap in its own scope, snap.<instance>.<app>-<uuid>.scope (a
// daemon in snap.<instance>.<app>.service), and names its entry <snap>_<app>.desktop, or
// <snap>+<key>_<app>.desktop for the parallel install <snap>_<key>. Only that entry is the
// app's; a sibling without an entry of its own is no other app's, whatever their names share.
TEST(DesktopLaunches, ASnapsProcessBelongsOnlyToItsOwnAppsEntry)
{
    FakeProc proc;
    proc.entry("foo_foo", "Foo", "env BAMF_DESKTOP_FILE_HINT=x /snap/bin/foo %U");
    proc.entry("foo_tool-x", "Foo Tool", "/snap/bin/foo.tool-x");
    proc.entry("foo+beta_foo", "Foo Beta", "/snap/bin/foo_beta");
    proc.entry("foo-bar_foo-bar", "Foo Bar", "/snap/bin/foo-bar");
    proc.entry("two_main", "Two", "/snap/bin/two.main");
    const std::string editor = proc.program("editor");
    proc.entry("editor", "Editor", editor);

    const std::string uuid = "-2c4e5a0e-1f3b-4b0d-9c1f-7d1e2b3a4c5d.scope";
    const std::pair<std::string, QString> cases[] = {
        {"snap.foo.foo" + uuid, "Foo"},
        {"snap.foo.tool-x" + uuid, "Foo Tool"}, // an app's name with a dash
        {"snap.foo.tool-x.service", "Foo Tool"},
        {"snap.two.main" + uuid, "Two"},
        {"snap.two.helper" + uuid, ""}, // the sibling without an entry
        {"snap.two.helper.service", ""},
        {"snap.foo_beta.foo" + uuid, "Foo Beta"},
        {"snap.foo_beta.tool-x" + uuid, ""}, // the parallel install's app has no entry
        {"snap.foo-bar.foo-bar" + uuid, "Foo Bar"},
        {"snap.foo-bar.foo" + uuid, ""}, // another snap's app named like foo's
        {"snap.foo.foo-bar" + uuid, ""}, // an app whose name starts with another's
        {"snap.foo.foo-1234.scope", ""}, // no uuid: not snapd's
        {"snap.foo.hook.configure" + uuid, ""},
        {"snap.foo.scope", ""},
        {"snap.foo_.foo" + uuid, ""},
    };
    int pid = 1000;
    std::vector<std::pair<int, QString>> expected;
    for (const auto &[unit, name] : cases) {
        proc.process(pid, 1, "app", {"/snap/foo/1/app"}, uint64_t(pid));
        proc.tree.file("proc/" + std::to_string(pid) + "/cgroup",
                       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + unit + "\n");
        if (!name.isEmpty())
            expected.emplace_back(pid, name);
        ++pid;
    }
    // A sibling's process is still known by another proof: the program it runs.
    proc.process(pid, 1, "editor", {editor}, uint64_t(pid));
    proc.tree.file("proc/" + std::to_string(pid) + "/cgroup",
                   "0::/user.slice/user-1000.slice/user@1000.service/app.slice/snap.two.helper" + uuid + "\n");
    proc.runs(pid, editor);
    expected.emplace_back(pid, "Editor");

    RunningApplications lister(proc.roots(::getuid(), 99999));
    std::vector<std::pair<int, QString>> found = listed(lister);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

// Launchers' names are everyone's: an entry's script is known by the file itself, run by the
// interpreter its "#!" line names, never by a name another script also has.
TEST(ProgramIdentity, AGenericallyNamedScriptIsKnownOnlyAsItself)
{
    for (const std::string name : {"run.sh", "start.sh", "launcher", "AppRun", "wrapper"}) {
        SCOPED_TRACE(name);
        FakeProc proc;
        const std::string sh = proc.program("sh");
        // Half of them name their interpreter through env, as portable scripts do.
        const std::string interpreter = name.find('.') == std::string::npos ? proc.program("env") + " -S sh" : sh;
        const std::string script = proc.program("opt/tool/" + name, "#!" + interpreter + "\necho tool\n");
        const std::string backup = proc.program("home/backup/" + name, "#!" + sh + "\necho backup\n");
        const std::string binary = proc.program("home/bin/" + name);
        const std::string editor = proc.program("editor");
        proc.entry("game", "Game", proc.tree.path("opt/game/" + name)); // not installed
        proc.entry("tool", "Tool", script + " %U");
        proc.entry("launched", "Launched", "sh " + backup); // the user's script, run by a launcher of its own

        const auto runs = [&](int pid, const std::string &exe, const std::vector<std::string> &argv,
                              const std::string &cwd = "/") {
            proc.process(pid, 1, name.substr(0, 15), argv, uint64_t(pid));
            proc.runs(pid, exe, cwd);
        };
        runs(1000, sh, {sh, script});                                    // as the kernel starts it
        runs(1001, sh, {"sh", "./" + name}, proc.tree.path("opt/tool")); // started by hand, where it lies
        runs(1002, sh, {"/bin/sh", backup});                             // the other script
        runs(1003, binary, {binary});                                    // a program of that name
        runs(1004, editor, {"editor", script});                          // open in an editor
        runs(1005, sh, {"sh", proc.tree.path("opt/game/" + name)});      // the uninstalled one's path

        RunningApplications lister(proc.roots(::getuid(), 99999));
        EXPECT_EQ(listed(lister),
                  (std::vector<std::pair<int, QString>>{{1000, "Tool"}, {1001, "Tool"}, {1002, "Launched"}}));
    }
}

// A wrapper script's application runs a binary of the package that owns the entry; an
// AppImage's processes carry the image's path.
TEST(ProgramIdentity, APackagesBinaryAndAnAppImagesProcessesBelongToTheirEntry)
{
    FakeProc proc;
    TempTree &t = proc.tree;
    const std::string browser = proc.program("usr/lib/chromium/chromium");
    const std::string wrapper =
        proc.program("usr/bin/chromium", "#!" + proc.program("sh") + "\nexec " + browser + "\n");
    const std::string other = proc.program("usr/bin/other");
    const std::string suite = proc.program("usr/lib/suite/suite.bin");
    t.file("usr/share/applications/chromium.desktop",
           "[Desktop Entry]\nType=Application\nName=Chromium\nExec=" + wrapper + " %U\n");
    // One package, two entries: its binary proves neither.
    for (const std::string app : {"writer", "calc"})
        t.file("usr/share/applications/suite-" + app + ".desktop",
               "[Desktop Entry]\nType=Application\nName=" + app + "\nExec=" + proc.program("usr/bin/suite-" + app)
                   + "\n");
    t.file("var/lib/dpkg/status", "Package: chromium\nStatus: install ok installed\nVersion: 1\n\n"
                                  "Package: other\nStatus: install ok installed\nVersion: 1\n\n"
                                  "Package: suite\nStatus: install ok installed\nVersion: 1\n");
    t.file("var/lib/dpkg/info/chromium.list",
           "/usr\n/usr/bin/chromium\n/usr/lib/chromium/chromium\n/usr/share/applications/chromium.desktop\n");
    t.file("var/lib/dpkg/info/other.list", "/usr/bin/other\n");
    t.file("var/lib/dpkg/info/suite.list", "/usr/lib/suite/suite.bin\n/usr/bin/suite-writer\n/usr/bin/suite-calc\n"
                                           "/usr/share/applications/suite-writer.desktop\n"
                                           "/usr/share/applications/suite-calc.desktop\n");

    const std::string image = proc.program("home/Applications/Packed.AppImage");
    const std::string copy = proc.program("home/Downloads/Packed.AppImage");
    proc.entry("packed", "Packed", image);
    const std::string inside = proc.program("tmp/.mount_Packed/usr/bin/packed");

    const auto runs = [&](int pid, const std::string &exe) {
        proc.process(pid, 1, "x", {exe}, uint64_t(pid));
        proc.runs(pid, exe);
    };
    runs(1000, browser);
    runs(1100, other);
    runs(1200, suite);
    runs(1300, image);
    runs(1301, inside);
    proc.environment(1301, {"HOME=/home/u", "APPIMAGE=" + image, "APPDIR=/tmp/.mount_Packed"});
    runs(1302, inside);
    proc.environment(1302, {"APPIMAGE=" + copy}); // another copy of the image
    runs(1303, inside);

    RunningApplications::Roots roots = proc.roots(::getuid(), 99999);
    roots.applicationDirs.push_back(t.path("usr/share/applications"));
    roots.packageRoot = t.root();
    RunningApplications lister(roots);
    EXPECT_EQ(listed(lister),
              (std::vector<std::pair<int, QString>>{{1000, "Chromium"}, {1300, "Packed"}, {1301, "Packed"}}));
}

namespace {

// The windows an X server would list; the test's own display is never asked.
class FixedTopWindows : public platform::TopWindows {
public:
    explicit FixedTopWindows(std::vector<platform::TopWindow> windows) : windows_(std::move(windows)) {}
    std::vector<platform::TopWindow> list() const override { return windows_; }

private:
    std::vector<platform::TopWindow> windows_;
};

} // namespace

// Programs no scope, sandbox or entry's program names, found by their X11 windows.
TEST(DesktopLaunches, AnX11WindowNamesItsProcessesApplication)
{
    FakeProc proc;
    proc.entry("code", "Visual Editor", "/usr/share/editor/bin/editor-launch %F", "StartupWMClass=VEditor\n");
    proc.entry("org.example.Viewer", "Viewer", "viewer-wrapper %U");
    proc.entry("firefox", "Firefox", "firefox %u");
    proc.entry("pumicor", "Pumicor", "pumicor-launch", "StartupWMClass=Pumicor\n");
    proc.entry("appimage", "Packed", "/opt/Packed.AppImage", "StartupWMClass=packed\n");
    proc.process(500, 1, "pumicor", {"/tmp/.mount_x/pumicor"}, 5);
    proc.process(1000, 1, "editor", {"/usr/share/editor/editor"}, 100);
    proc.process(1100, 1, "viewer-bin", {"/opt/viewer/viewer-bin"}, 110);
    proc.process(1200, 1, "firefox", {"/usr/lib/firefox/firefox"}, 120);
    proc.tree.file("proc/1200/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                                       "app-gnome-firefox-1200.scope\n");
    proc.process(1300, 1, "AppRun", {"/tmp/.mount_p/AppRun"}, 130);
    proc.process(1400, 1, "unknown", {"/opt/unknown"}, 140);

    const struct Case {
        const char *what;
        platform::TopWindow window;
        std::vector<std::pair<int, QString>> expected;
    } cases[] = {
        {"StartupWMClass equals the class", {1000, "editor", "VEditor"}, {{1000, "Visual Editor"}}},
        {"StartupWMClass equals the instance", {1300, "packed", "Packed"}, {{1300, "Packed"}}},
        {"the class is the desktop-file id", {1100, "viewer", "org.example.Viewer"}, {{1100, "Viewer"}}},
        {"the scope holds before the window", {1200, "editor", "VEditor"}, {{1200, "Firefox"}}},
        {"Pumicor's own window", {500, "pumicor", "Pumicor"}, {{1200, "Firefox"}}},
        {"a class no entry names", {1400, "unknown", "Unknown"}, {{1200, "Firefox"}}},
        {"a window without a pid", {0, "editor", "VEditor"}, {{1200, "Firefox"}}},
    };
    const platform::Services saved = platform::services();
    for (const Case &c : cases) {
        platform::services().windows = std::make_shared<FixedTopWindows>(std::vector<platform::TopWindow>{c.window});
        RunningApplications lister(proc.roots(::getuid(), 500));
        std::vector<std::pair<int, QString>> found;
        for (const RunningApplication &app : lister.list())
            found.emplace_back(app.pid, app.name);
        // The scope's Firefox is listed in every case; sort it in by start time.
        std::vector<std::pair<int, QString>> expected = c.expected;
        if (expected.front().first != 1200)
            expected.emplace_back(1200, "Firefox");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c.what;
    }

    // A window that closes leaves its process to what its program says.
    auto windows = std::make_shared<FixedTopWindows>(std::vector<platform::TopWindow>{{1000, "editor", "VEditor"}});
    platform::services().windows = windows;
    RunningApplications lister(proc.roots(::getuid(), 500));
    EXPECT_EQ(lister.list().size(), 2u);
    platform::services().windows = std::make_shared<FixedTopWindows>(std::vector<platform::TopWindow>{});
    EXPECT_EQ(lister.list().size(), 1u);
    platform::services() = saved;
}
