/*
 * Covers how the uninstaller finds what it can list. The checks go through bundle folders, desktop
 * entries that the package database, Flatpak, Snap or the user's own files own, and desktop
 * widgets and browser plugins. Each test builds a file tree in an UninstallFixture and runs the
 * listing functions against the fixture's context. Items are gathered through the listing
 * callbacks into vectors or maps, then compared by id, source, owning package and own files. The
 * last test compares each listed item's recorded identity with a fresh statx of its path.
 */
#include "UninstallFixture.h"

#include "platform/Catalog.h"
#include "platform/Fd.h"
#include "platform/PackageDatabase.h"
#include "shared/StandardPlaces.h"
#include "uninstaller/AppListing.h"
#include "uninstaller/DesktopApplications.h"
#include "uninstaller/DesktopExtensions.h"
#include "uninstaller/NameClaims.h"
#include "uninstaller/RelatedAppFilesScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>

namespace {

using Source = UninstallItem::Source;

// Runs the bundle scan over each folder in turn and keeps items in the order the callbacks deliver
// them.
std::vector<AppItem> listBundles(const UninstallFixture &f, const std::vector<std::string> &folders)
{
    std::vector<AppItem> found;
    for (const std::string &folder : folders)
        AppListing::applicationsInPath(f.context, folder, [&found](AppItem item) { found.push_back(std::move(item)); });
    return found;
}

// Lists desktop applications keyed by bundleID; if two items ever share an id, the later one
// overwrites the earlier. The package database is read from the fixture's dpkg root before
// listing, and a fresh NameClaims is used on each call.
std::map<QString, AppItem> byId(const UninstallFixture &f)
{
    std::map<QString, AppItem> found;
    const platform::PackageDatabase packages = platform::PackageDatabase::read(f.context.dpkgRoot, *f.context.catalog);
    NameClaims claims;
    DesktopApplications::list(f.context, packages, claims,
                              [&found](AppItem item) { found[item->bundleID] = std::move(item); });
    return found;
}

// Sorts the names so that checks do not depend on the order in which folders are walked.
std::vector<QString> namesOf(std::vector<AppItem> items)
{
    std::vector<QString> names;
    for (const AppItem &item : items)
        names.push_back(item->name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Builds one tree holding every kind of desktop entry, lists it once, and checks which ids appear
// and what owns each. Twelve are expected; the eight left out each carry a trailing reason.
TEST(UninstallListing, ApplicationsByWhatOwnsThem)
{
    UninstallFixture f;
    const std::string app = "Type=Application\nExec=run\n";
    // Writes a system entry named after the id and returns the absolute path a package would list
    // for it. The fixture stores the file under "system/", but the package's file list names it
    // without that prefix.
    const auto systemEntry = [&](const std::string &id, const std::string &extra = {}) {
        f.desktopEntry("system/usr/share/applications/" + id + ".desktop", app + "Name=" + id + "\n" + extra);
        return "/usr/share/applications/" + id + ".desktop";
    };
    f.package("xterm", {systemEntry("xterm", "StartupWMClass=UXTerm\n"), "/usr/bin/xterm", "/usr/bin/uxterm"},
              "Installed-Size: 1500\n");
    f.package("vim", {systemEntry("vim"), systemEntry("vim-hidden", "NoDisplay=true\n")});
    f.package("coreutils-gui", {systemEntry("essential")}, "Essential: yes\n");
    f.package("base-tool", {systemEntry("important")}, "Priority: important\n");
    f.package("kde-only", {systemEntry("kde", "OnlyShowIn=KDE;\n"), systemEntry("notgnome", "NotShowIn=GNOME;\n"),
                           systemEntry("gone", "Hidden=true\n")});
    // An entry no package owns is written, but nothing is registered for it, so it must not be
    // listed.
    systemEntry("unowned");
    // An entry in a subfolder of applications gets the id "kde-konsole": the subfolder joins the
    // file name with a dash.
    f.desktopEntry("system/usr/share/applications/kde/konsole.desktop", app + "Name=Konsole\n");
    f.package("konsole", {"/usr/share/applications/kde/konsole.desktop"});
    // Byte 0xE9 on its own is not valid UTF-8, so this entry must be left out, and the log must
    // name it.
    f.tree.file("system/usr/share/applications/latin1.desktop",
                "[Desktop Entry]\nType=Application\nName=Caf\xe9\nExec=x\n");
    f.package("latin1", {"/usr/share/applications/latin1.desktop"});
    // The first argument of flatpak decides whether the install is per user, which the flatpakUser
    // checks read back.
    f.flatpak(true, "org.gnome.Maps", app + "Name=Maps\n");
    f.flatpak(false, "org.videolan.VLC", app + "Name=VLC media player\n");
    f.desktopEntry("system/var/lib/snapd/desktop/applications/firefox_firefox.desktop",
                   app + "Name=Firefox\nX-SnapInstanceName=firefox\n");
    // Exec quotes a path under the home, and the executable there is taken as the AppImage the
    // item owns.
    f.desktopEntry("home/u/.local/share/applications/appimagekit-tool.desktop",
                   "Type=Application\nName=Tool\nExec=\"" + f.home("Applications/Tool-1.0-x86_64.AppImage")
                       + "\" %U\n");
    ::chmod(f.tree.file("home/u/Applications/Tool-1.0-x86_64.AppImage", "ELF").c_str(), 0755);
    ::chmod(f.tree.file("home/u/.local/bin/mytool", "#!/bin/sh\n").c_str(), 0755);
    f.desktopEntry("home/u/.local/share/applications/mytool.desktop",
                   "Type=Application\nName=My Tool\nExec=mytool %f\n");
    // An interpreter of the user's own runs a script: the script is the program, not node.
    ::chmod(f.tree.file("home/u/.local/bin/node", "ELF").c_str(), 0755);
    f.tree.file("home/u/apps/notes/index.js", "js");
    f.desktopEntry("home/u/.local/share/applications/notes.desktop",
                   "Type=Application\nName=Notes\nExec=node " + f.home("apps/notes/index.js") + "\n");
    // A program started through "sh -c" with a home path is still found as the item's own file.
    f.desktopEntry("home/u/.local/share/applications/started.desktop",
                   "Type=Application\nName=Started\nExec=sh -c \"" + f.home(".local/bin/mytool") + "\"\n");
    // A program the line does not prove, or one outside the home: the entry alone.
    f.desktopEntry("home/u/.local/share/applications/chrome-abc-Default.desktop",
                   "Type=Application\nName=Web App\nExec=/usr/bin/chromium --app-id=abc\n");
    f.desktopEntry("home/u/.local/share/applications/nodeonly.desktop",
                   "Type=Application\nName=Node REPL\nExec=node\n");
    // A menu editor's copy of a package's entry, even one that hides it, keeps the package's row.
    f.desktopEntry("home/u/.local/share/applications/vim.desktop",
                   "Type=Application\nName=My Vim\nExec=vim\nNoDisplay=true\n");

    // Every check below reads this single map, so the whole tree above has to be in place before
    // this call.
    const std::map<QString, AppItem> found = byId(f);

    // `source` and `sourceName` are checked only for rows where `listed` is true.
    struct Case {
        const char *id;
        bool listed;
        Source source;
        const char *sourceName;
    };
    const Case cases[] = {
        {"xterm", true, Source::Package, "xterm"},
        {"kde-konsole", true, Source::Package, "konsole"},
        {"org.gnome.Maps", true, Source::Flatpak, "org.gnome.Maps"},
        {"org.videolan.VLC", true, Source::Flatpak, "org.videolan.VLC"},
        {"firefox_firefox", true, Source::Snap, "firefox"},
        {"appimagekit-tool", true, Source::AppImage, ""},
        {"mytool", true, Source::Local, ""},
        {"notes", true, Source::Local, ""},
        {"started", true, Source::Local, ""},
        {"chrome-abc-Default", true, Source::Local, ""},
        {"nodeonly", true, Source::Local, ""},
        {"vim", true, Source::Package, "vim"},
        {"vim-hidden", false, {}, ""}, // NoDisplay
        {"essential", false, {}, ""},  // Essential package
        {"important", false, {}, ""},  // priority important
        {"kde", false, {}, ""},        // OnlyShowIn
        {"notgnome", false, {}, ""},   // NotShowIn
        {"gone", false, {}, ""},       // Hidden
        {"unowned", false, {}, ""},    // nothing owns it
        {"latin1", false, {}, ""},     // not UTF-8
    };
    for (const Case &c : cases) {
        const auto it = found.find(QString::fromLatin1(c.id));
        // ASSERT stops the test here, so the lookups below never run for a missing id.
        ASSERT_EQ(it != found.end(), c.listed) << c.id;
        if (!c.listed)
            continue;
        EXPECT_EQ(it->second->source, c.source) << c.id;
        EXPECT_EQ(it->second->sourceName, QString::fromLatin1(c.sourceName)) << c.id;
    }
    // 12 matches the count of listed rows in the table, so no id outside the table was listed.
    EXPECT_EQ(found.size(), 12u);
    EXPECT_TRUE(f.scope.log->lines().join('\n').contains("latin1.desktop")) << "an entry left out is logged";

    const AppItem xterm = found.at("xterm");
    EXPECT_EQ(xterm->bundleVersion, "1.0-1");
    // Installed-Size is in KiB: 1500 × 1024 = 1,536,000 bytes, shown as 1.54 MB.
    EXPECT_EQ(xterm->size, "1.54 MB") << "a package's size is its installed size";
    EXPECT_EQ(xterm->matchWords, (QStringList{"xterm", "uxterm"}));
    EXPECT_EQ(found.at("org.gnome.Maps")->flatpakRef, "app/org.gnome.Maps/x86_64/stable");
    EXPECT_TRUE(found.at("org.gnome.Maps")->flatpakUser);
    EXPECT_FALSE(found.at("org.videolan.VLC")->flatpakUser);
    // Joins each own file's root and relative path so the result can be compared with full paths.
    const auto ownFiles = [&](const char *id) {
        std::vector<std::string> paths;
        for (const UninstallItem::OwnFile &file : found.at(id)->ownFiles)
            paths.push_back(file.root + "/" + file.relative);
        return paths;
    };
    const std::string home = f.folders.roots.home;
    // The AppImage named in Exec is the file the item owns.
    EXPECT_EQ(ownFiles("appimagekit-tool"), std::vector<std::string>{home + "/Applications/Tool-1.0-x86_64.AppImage"});
    EXPECT_EQ(ownFiles("mytool"), std::vector<std::string>{home + "/.local/bin/mytool"});
    EXPECT_EQ(ownFiles("notes"), std::vector<std::string>{home + "/apps/notes/index.js"});
    EXPECT_EQ(ownFiles("started"), std::vector<std::string>{home + "/.local/bin/mytool"});
    // Entries whose Exec proves no program in the home own no file beyond the entry.
    EXPECT_EQ(ownFiles("chrome-abc-Default"), std::vector<std::string>{});
    EXPECT_EQ(ownFiles("nodeonly"), std::vector<std::string>{});
    // The user's copy of a package's entry becomes an own file of the package's row and gives the
    // row its name, while the row's path stays the system entry.
    EXPECT_EQ(ownFiles("vim"), std::vector<std::string>{f.context.dataHome + "/applications/vim.desktop"});
    EXPECT_EQ(found.at("vim")->name, "My Vim");
    EXPECT_EQ(found.at("vim")->path, f.tree.path("system/usr/share/applications/vim.desktop"));
}

// A package owns a file only when its own path, once made canonical, equals the listed path. A
// path that only ends with the listed path does not count. Each spelling of the data folder must
// give the same single row.
TEST(UninstallListing, PackageOwnershipIsCanonicalNeverASuffix)
{
    UninstallFixture f;
    f.desktopEntry("system/usr/share/applications/xterm.desktop", "Type=Application\nName=XTerm\nExec=xterm\n");
    // The same name below another folder is not the package's.
    f.desktopEntry("system/opt/usr/share/applications/xterm2.desktop", "Type=Application\nName=Other\nExec=x\n");
    // The package also lists xterm2.desktop under /usr/share, yet that file exists only under the
    // opt tree. A suffix match would wrongly claim it.
    f.package("xterm", {"/usr/share/applications/xterm.desktop", "/usr/share/applications/xterm2.desktop"});
    // A trailing slash, no slash, and a ".." with a double slash must all reduce to the same
    // folder.
    for (const char *spelled : {"system/usr/share/", "system/usr/share", "system/usr/../usr/share//"}) {
        f.context.dataDirs = {f.tree.path(spelled), f.tree.path("system/opt/usr/share")};
        const std::map<QString, AppItem> found = byId(f);
        ASSERT_EQ(found.size(), 1u) << spelled;
        EXPECT_EQ(found.begin()->second->source, Source::Package) << spelled;
        EXPECT_EQ(found.begin()->second->name, "XTerm") << spelled;
    }
}

// Five bundles are made. Only Deep, Fifo and Foo may be listed: Inner sits inside Foo, Elsewhere
// can be reached only through a link, and the remaining bundle is expected to be dropped by its
// ID.
TEST(UninstallListing, BundlesFollowNoLinkAndSkipPseudoFileSystems)
{
    UninstallFixture f;
    f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo", "1.2");
    f.bundle("home/u/Applications/Foo.app/Contents/Helpers/Inner.app", "org.foo.inner");
    f.bundle("home/u/Applications/Safari.app", "com.apple.Safari");
    // A bundle three folders below the applications folder is still found.
    f.bundle("home/u/Applications/Tools/Deep/Er/Deep.app", "org.deep");
    f.bundle("outside/Elsewhere.app", "org.elsewhere");
    // A link to the root and to a folder outside: neither is walked.
    f.tree.link("home/u/Applications/root", "/");
    f.tree.link("home/u/Applications/outside", f.tree.path("outside"));
    // A link to the parent would walk in a loop if links were followed.
    f.tree.link("home/u/Applications/Tools/loop", "..");
    // A FIFO is never opened for reading: the listing would wait for a writer forever.
    f.tree.folder("home/u/Applications/Fifo.app/Contents");
    ASSERT_EQ(mkfifo(f.tree.path("home/u/Applications/Fifo.app/Contents/Info.plist").c_str(), 0644), 0);

    const std::vector<AppItem> apps = listBundles(f, StandardPlaces::applicationFolders());
    // The FIFO bundle is still listed, under its folder name, since its Info.plist is never read.
    EXPECT_EQ(namesOf(apps), (std::vector<QString>{"Deep", "Fifo", "Foo"}));
    const AppItem foo =
        *std::find_if(apps.begin(), apps.end(), [](const AppItem &item) { return item->name == "Foo"; });
    EXPECT_EQ(foo->bundleID, "org.foo");
    EXPECT_EQ(foo->bundleVersion, "1.2");
    EXPECT_EQ(foo->source, Source::Bundle);
    // The listing records no measured size; the "0KB" placeholder stays until a size is asked for.
    EXPECT_EQ(foo->size, "0KB");
    ASSERT_TRUE(foo->root);
    // root is the applications folder the scan started from, not the bundle itself.
    EXPECT_EQ(foo->root->path, f.home("Applications"));
}

// A bundle under a folder registered as pseudo must not be listed, even though it exists on disk.
TEST(UninstallListing, APseudoFileSystemIsNeverRead)
{
    UninstallFixture f;
    // A folder on a file system of its own stands for /proc: the fixture's is the tree's device.
    char pattern[] = "/dev/shm/pumicor-pseudo-XXXXXX";
    struct stat shm {
    }, tree{};
    // Without a /dev/shm on a device other than the fixture tree's, the case cannot be built, so
    // the test skips instead of failing.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(f.tree.root().c_str(), &tree) != 0 || shm.st_dev == tree.st_dev
        || !mkdtemp(pattern))
        GTEST_SKIP() << "no file system other than the fixture's to stand for a pseudo one";
    const std::string pseudo = pattern;
    const std::string bundle = pseudo + "/Pseudo.app";
    ASSERT_EQ(mkdir(bundle.c_str(), 0755), 0);
    // Registering the mount as pseudo is what makes the listing skip it; the folder itself is an
    // ordinary tmpfs folder.
    f.folders.mounts->addPseudo(pseudo);
    EXPECT_TRUE(listBundles(f, {pseudo}).empty());
    // The bundle is removed before its parent, since rmdir only removes empty folders.
    rmdir(bundle.c_str());
    rmdir(pseudo.c_str());
}

// Widgets come from the shell extension, plasmoid, applet and desklet folders; plugins come from
// the browser plugin folder. Names come from metadata.json when there is one, otherwise from the
// folder name, and a plain file among the extensions is not listed.
TEST(UninstallListing, WidgetsAndPlugins)
{
    UninstallFixture f;
    f.tree.file("home/u/.local/share/gnome-shell/extensions/dash-to-dock@micxgx.gmail.com/metadata.json",
                R"({"name": "Dash to Dock", "uuid": "dash-to-dock@micxgx.gmail.com", "version": 92})");
    f.tree.file("home/u/.local/share/plasma/plasmoids/org.kde.weather/metadata.json",
                R"({"KPlugin": {"Name": "Weather", "Id": "org.kde.weather", "Version": "2.1"}})");
    f.tree.folder("home/u/.local/share/cinnamon/applets/calendar@cinnamon.org");
    f.tree.folder("home/u/.local/share/cinnamon/desklets/clock@cinnamon.org");
    f.tree.file("home/u/.local/share/gnome-shell/extensions/stray-file", "not an extension");
    f.tree.file("home/u/.mozilla/plugins/libflashplayer.so", "ELF");

    std::vector<AppItem> widgets, plugins;
    DesktopExtensions::widgets(f.context, [&](AppItem item) { widgets.push_back(std::move(item)); });
    DesktopExtensions::plugins(f.context, [&](AppItem item) { plugins.push_back(std::move(item)); });

    EXPECT_EQ(namesOf(widgets),
              (std::vector<QString>{"Dash to Dock", "Weather", "calendar@cinnamon.org", "clock@cinnamon.org"}));
    // A numeric JSON version of 92 becomes the text "92". widgets[0] relies on shell extensions
    // being reported first.
    EXPECT_EQ(widgets[0]->bundleVersion, "92");
    EXPECT_EQ(widgets[0]->path, f.home(".local/share/gnome-shell/extensions/dash-to-dock@micxgx.gmail.com"));
    EXPECT_EQ(namesOf(plugins), (std::vector<QString>{"libflashplayer.so"}));
}

// Every kind of listed item records who it is, so that one made later under its name (even on
// its freed inode number) is refused: the type, the birth time where the file system keeps
// one, else a folder's generation; never a size, as a log may grow until the removal.
TEST(UninstallListing, ListedItemsRecordWhoTheyAre)
{
    // One item of each kind is made: a bundle, a desktop entry, a widget folder and a log file.
    UninstallFixture f;
    f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");
    f.desktopEntry("home/u/.local/share/applications/mine.desktop", "Type=Application\nName=Mine\nExec=mine\n");
    f.tree.folder("home/u/.local/share/cinnamon/applets/calendar@cinnamon.org");
    f.tree.file("home/u/.config/foo.log", "grows");

    std::vector<AppItem> widgets;
    DesktopExtensions::widgets(f.context, [&](AppItem item) { widgets.push_back(std::move(item)); });
    ASSERT_EQ(widgets.size(), 1u);
    // operator[] would insert an empty item for a missing id, so the ASSERT below catches that
    // case.
    const AppItem mine = byId(f)["mine"];
    ASSERT_TRUE(mine);
    const struct {
        const char *kind;
        AppItem item;
        mode_t type;
    } cases[] = {
        {"bundle", listBundles(f, {f.home("Applications")}).at(0), S_IFDIR},
        {"desktop entry", mine, S_IFREG},
        {"widget", widgets[0], S_IFDIR},
        {"related file", RelatedAppFilesScanner::fileItem(f.folders.roots.home, ".config/foo.log", f.context), S_IFREG},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(c.item && c.item->identity);
        const platform::ItemIdentity &identity = *c.item->identity;
        struct statx st {};
        // AT_SYMLINK_NOFOLLOW looks at the path itself, the same object the listing recorded.
        ASSERT_EQ(statx(AT_FDCWD, c.item->path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st), 0);
        EXPECT_EQ(identity.inode, st.stx_ino);
        EXPECT_EQ(identity.type, c.type);
        // Size and modification time must stay unset, since both change while a file is still the
        // same one.
        EXPECT_FALSE(identity.size);
        EXPECT_FALSE(identity.modified);
        if (st.stx_mask & STATX_BTIME) {
            // Birth time is in nanoseconds: a btime of 2 s and 5 ns gives 2,000,000,005.
            EXPECT_EQ(identity.born, int64_t(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec);
        } else if (c.type == S_IFDIR) {
            // Without a birth time, only folders are compared, through the generation read from an
            // open folder descriptor.
            const platform::Fd folder(::open(c.item->path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            EXPECT_EQ(identity.generation, platform::folderGeneration(folder.get()));
        }
    }
}
