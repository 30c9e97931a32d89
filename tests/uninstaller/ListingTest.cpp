#include "UninstallFixture.h"

#include "shared/CommonUtilities.h"
#include "uninstaller/AppListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

std::vector<AppItem> listAll(std::vector<std::string> folders,
                             void (*lister)(const std::string &, const AppListing::Found &, const std::atomic<bool> *))
{
    std::vector<AppItem> found;
    for (const std::string &folder : folders)
        lister(folder, [&found](AppItem item) { found.push_back(std::move(item)); }, nullptr);
    return found;
}

AppItem byName(const std::vector<AppItem> &items, const QString &name)
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const AppItem &item) { return item->name == name; });
    return it == items.end() ? nullptr : *it;
}

std::vector<QString> namesOf(std::vector<AppItem> items)
{
    std::vector<QString> names;
    for (const AppItem &item : items)
        names.push_back(item->name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(UninstallListing, FindsTheUsersApplicationsAndHidesTheSystems)
{
    UninstallFixture f;
    f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo", "1.2");
    f.bundle("home/u/Applications/Foo.app/Contents/Helpers/Inner.app", "org.foo.inner");
    f.bundle("home/u/Applications/Safari.app", "com.apple.Safari");
    f.bundle("home/u/Applications/Tools/Deep/Er/Deep.app", "org.deep");
    f.tree.folder("home/u/Applications/Plain.app");
    f.tree.link("home/u/Applications/Tools/loop", "..");
    f.tree.link("home/u/Applications/Tools/Deep/up", "../..");
    f.desktopEntry("home/u/.local/share/applications/org.bar.Tool.desktop",
                   "Type=Application\nName=Bar Tool\nName[de]=Balken\nExec=\"/opt/bar tool/bar\" %U\nIcon=bar\n");
    f.desktopEntry("home/u/.local/share/applications/gone.desktop", "Type=Application\nName=Gone\nHidden=true\n");
    f.desktopEntry("home/u/.local/share/applications/site.desktop", "Type=Link\nName=Site\nURL=https://x\n");
    f.tree.file("home/u/.local/share/applications/broken.desktop", "not an entry");
    f.desktopEntry("system/usr/local/share/applications/local.desktop", "Type=Application\nName=Local\nExec=local\n");
    // A FIFO is never opened for reading: the listing would wait for a writer forever.
    f.tree.folder("home/u/Applications/Fifo.app/Contents");
    ASSERT_EQ(mkfifo(f.tree.path("home/u/Applications/Fifo.app/Contents/Info.plist").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(f.tree.path("home/u/.local/share/applications/fifo.desktop").c_str(), 0644), 0);
    f.desktopEntry("system/usr/share/applications/packaged.desktop", "Type=Application\nName=Packaged\nExec=p\n");

    const std::vector<AppItem> apps = listAll(CommonUtilities::applicationPaths(), &AppListing::applicationsInPath);

    EXPECT_EQ(namesOf(apps), (std::vector<QString>{"Bar Tool", "Deep", "Fifo", "Foo", "Local", "Plain"}));
    const AppItem foo = byName(apps, "Foo");
    ASSERT_TRUE(foo);
    EXPECT_EQ(foo->bundleID, "org.foo");
    EXPECT_EQ(foo->bundleVersion, "1.2");
    EXPECT_EQ(foo->isSystemAppStr, "NO");
    EXPECT_EQ(foo->size, "0KB");
    EXPECT_FALSE(foo->bIsGetSize);
    ASSERT_TRUE(foo->root);
    EXPECT_EQ(foo->root->path, f.home("Applications"));
    const AppItem plain = byName(apps, "Plain");
    EXPECT_TRUE(plain->bundleID.isEmpty());
    EXPECT_TRUE(plain->bundleVersion.isEmpty());
    const AppItem bar = byName(apps, "Bar Tool");
    EXPECT_EQ(bar->bundleID, "org.bar.Tool");
    EXPECT_EQ(bar->image, "bar");
    EXPECT_EQ(bar->path, f.home(".local/share/applications/org.bar.Tool.desktop"));
}

TEST(UninstallListing, WidgetsAndPluginsKeepTheSystemsWithItsMark)
{
    UninstallFixture f;
    f.bundle("home/u/Library/Widgets/Clock.wdgt", "com.apple.widget.clock");
    f.tree.file("home/u/Library/Widgets/More/Note.wdgt", "a file is a widget too");
    f.bundle("system/Library/Internet Plug-Ins/Flash.plugin", "com.vendor.flash");
    f.bundle("home/u/Library/QuickLook/Sub/Look.qlgenerator", "com.apple.ql");
    f.bundle("home/u/Library/Spotlight/Find.mdimporter/Contents/Inner.plugin", "x.inner");
    f.tree.file("home/u/Library/Spotlight/readme.txt", "no");

    const std::vector<AppItem> widgets = listAll(CommonUtilities::widgetPaths(), &AppListing::widgetsInPath);
    const std::vector<AppItem> plugins = listAll(CommonUtilities::pluginPaths(), &AppListing::pluginsInPath);

    EXPECT_EQ(namesOf(widgets), (std::vector<QString>{"Clock", "Note"}));
    EXPECT_EQ(byName(widgets, "Clock")->isSystemAppStr, "YES");
    EXPECT_EQ(namesOf(plugins), (std::vector<QString>{"Find", "Flash", "Look"}));
    EXPECT_EQ(byName(plugins, "Look")->isSystemAppStr, "YES");
    EXPECT_EQ(byName(plugins, "Flash")->isSystemAppStr, "NO");
}

TEST(UninstallListing, PackageManagedFolders)
{
    const std::pair<const char *, bool> cases[] = {
        {"/usr/share/applications", true},
        {"/usr/share/applications/", true},
        {"/var/lib/flatpak/exports/share/applications", true},
        {"/home/u/.local/share/flatpak/exports/share/applications", true},
        {"/var/lib/snapd/desktop/applications", true},
        {"/usr/local/share/applications", false},
        {"/home/u/.local/share/applications", false},
        {"/opt/usr/share/applicationsX", false},
    };
    for (const auto &[folder, managed] : cases)
        EXPECT_EQ(AppListing::isPackageManaged(folder), managed) << folder;
}
