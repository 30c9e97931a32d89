#include "UninstallFixture.h"

#include "platform/PackageDatabase.h"
#include "uninstaller/RelatedAppFilesScanner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Source = UninstallItem::Source;

AppItem application(const QString &name, Source source, const QStringList &words, const QString &sourceName = {})
{
    auto item = std::make_shared<UninstallItem>();
    item->name = name;
    item->path = "/nowhere/" + name.toStdString() + ".desktop";
    item->source = source;
    item->sourceName = sourceName;
    item->matchWords = words;
    return item;
}

// The rows the window shows below the application, sorted.
std::vector<QString> offered(const UninstallFixture &f, const AppItem &app, const std::vector<AppItem> &listed)
{
    std::vector<QStringList> others;
    for (const AppItem &other : listed)
        if (other != app)
            others.push_back(other->matchWords);
    const platform::PackageDatabase packages = platform::PackageDatabase::read(f.context.dpkgRoot, *f.context.catalog);
    const std::vector<AppItem> group =
        RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*app, f.context, packages, others);
    std::vector<QString> names;
    for (size_t i = 1; i < group.size(); ++i)
        names.push_back(group[i]->name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(RelatedFiles, NameRule)
{
    const QStringList words{"code", "org.gnome.maps"};
    const std::pair<const char *, bool> cases[] = {
        {"Code", true},
        {"code-oss", true},
        {"code_cache", true},
        {"code.json", true},
        {"Code - Insiders", true},
        {"codes.txt", false},
        {"codeium", false},
        {"mycode", false},
        {"org.gnome.Maps", true},
        {"org.gnome.Maps.desktop", true},
        {"org.gnome.MapsX", false},
        {"", false},
    };
    for (const auto &[name, matches] : cases)
        EXPECT_EQ(RelatedAppFilesScanner::nameMatches(QString::fromUtf8(name), words), matches) << name;
}

TEST(RelatedFiles, ExactlyTheApplicationsOwnFiles)
{
    UninstallFixture f;
    for (const char *path :
         {// Shared folders and what they hold for everyone.
          "home/u/.local/share/keyrings/login.keyring", "home/u/.local/share/applications/x.desktop",
          "home/u/.local/share/fonts/a.ttf", "home/u/.local/share/icons/hicolor/x.png", "home/u/.config/autostart/a",
          "home/u/.local/share/Trash/files/a", "home/u/.config/user-dirs.dirs",
          // Code's, and names that only begin like it.
          "home/u/.config/Code/settings.json", "home/u/.cache/codeium/x", "home/u/.config/Code - Insiders/a",
          "home/u/Downloads/Code Review Checklist.pdf", "home/u/Downloads/codes.txt",
          "home/u/Downloads/code_1.85.1-1702462158_amd64.deb", "home/u/.local/state/code/log",
          // Go's and R's.
          "home/u/.cache/go-build/00/a", "home/u/.config/gops/x", "home/u/.config/R/Rprofile",
          "home/u/.cache/rhythmbox/a",
          // A Flatpak's and a Snap's data.
          "home/u/.var/app/org.gnome.Maps/config/a", "home/u/.var/app/org.gnome.Weather/a",
          "home/u/snap/firefox/common/a", "home/u/.cache/org.gnome.Maps/tiles", "home/u/.cache/maps-old/a"})
        f.tree.file(path, "x");
    f.tree.folder("home/u/.local/share/fonts");

    const std::vector<AppItem> listed = {
        application("Code", Source::Package, {"code"}, "code"),
        application("Code - Insiders", Source::Package, {"code-insiders", "code - insiders"}, "code-insiders"),
        application("Key", Source::Local, {"key"}),
        application("App", Source::Local, {"app"}),
        application("Fonts", Source::Package, {"fonts", "org.gnome.fonts"}, "gnome-font-viewer"),
        application("Go", Source::Local, {"go"}),
        application("R", Source::Package, {"r", "r-base-core"}, "r-base-core"),
        application("Maps", Source::Flatpak, {"org.gnome.maps", "maps"}, "org.gnome.Maps"),
        application("Firefox", Source::Snap, {"firefox_firefox", "firefox"}, "firefox"),
    };
    const std::pair<const char *, std::vector<QString>> cases[] = {
        {"Code", {".config/Code", ".local/state/code", "Downloads/code_1.85.1-1702462158_amd64.deb"}},
        // Code's name begins it too: what two applications match is offered to neither.
        {"Code - Insiders", {}},
        {"Key", {}},
        {"App", {}},
        {"Fonts", {}},
        {"Go", {".cache/go-build"}},
        {"R", {".config/R"}},
        {"Maps", {".cache/maps-old", ".cache/org.gnome.Maps", ".var/app/org.gnome.Maps"}},
        {"Firefox", {"snap/firefox"}},
    };
    for (const auto &[name, expected] : cases) {
        const AppItem app = *std::find_if(listed.begin(), listed.end(),
                                          [&wanted = name](const AppItem &item) { return item->name == wanted; });
        EXPECT_EQ(offered(f, app, listed), expected) << name;
    }
}

TEST(RelatedFiles, AnAppImageBringsItsFileAndIcons)
{
    UninstallFixture f;
    const std::string image = f.tree.file("home/u/Applications/Tool-1.0-x86_64.AppImage", "ELF");
    f.tree.file("home/u/.local/share/icons/hicolor/256x256/apps/appimagekit_tool.png", "png");
    f.tree.file("home/u/.local/share/icons/hicolor/256x256/apps/appimagekit_tool2.png", "another's");
    auto app = application("Tool", Source::AppImage, {"appimagekit-tool", "tool"});
    app->path = f.desktopEntry("home/u/.local/share/applications/appimagekit-tool.desktop", "Type=Application\n");
    app->ownFiles = {image};
    app->image = "appimagekit_tool";
    EXPECT_EQ(offered(f, app, {app}),
              (std::vector<QString>{".local/share/icons/hicolor/256x256/apps/appimagekit_tool.png",
                                    "Applications/Tool-1.0-x86_64.AppImage"}));
}
