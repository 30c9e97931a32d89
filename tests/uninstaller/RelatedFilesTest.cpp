#include "UninstallFixture.h"

#include "platform/PackageDatabase.h"
#include "uninstaller/DesktopApplications.h"
#include "uninstaller/NameClaims.h"
#include "uninstaller/RelatedAppFilesScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sys/stat.h>

namespace {

// The listed applications by id, with what the listing claimed for everyone.
struct Listed {
    std::map<QString, AppItem> byId;
    NameClaims claims;
    platform::PackageDatabase packages;
};

Listed list(const UninstallFixture &f)
{
    Listed listed;
    listed.packages = platform::PackageDatabase::read(f.context.dpkgRoot, *f.context.catalog);
    DesktopApplications::list(f.context, listed.packages, listed.claims,
                              [&](AppItem item) { listed.byId[item->bundleID] = std::move(item); });
    return listed;
}

// The rows the window shows below the application, by their path below the home, sorted.
std::vector<QString> offered(const UninstallFixture &f, const Listed &listed, const QString &id)
{
    const std::vector<AppItem> group = RelatedAppFilesScanner::relatedFilesToApplicationAtPath(
        *listed.byId.at(id), f.context, listed.packages, listed.claims);
    std::vector<QString> names;
    for (size_t i = 1; i < group.size(); ++i)
        names.push_back(group[i]->name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// What is offered with each kind of application: only names equal to its own ids and
// programs, in the XDG folders, its data folder, its icons by their exact name and its own
// installers; nothing that another application, package or program names.
TEST(RelatedFiles, ExactlyWhatItsOwnNamesProve)
{
    UninstallFixture f;
    const auto program = [&](const std::string &relative) { ::chmod(f.tree.file(relative, "ELF").c_str(), 0755); };
    const std::string entries = "system/usr/share/applications/";
    // Code and Git GUI are packages; git's program belongs to the git package.
    f.desktopEntry(entries + "code.desktop", "Type=Application\nName=Code\nExec=/usr/bin/code\n");
    f.package("code", {"/usr/share/applications/code.desktop", "/usr/bin/code"});
    f.desktopEntry(entries + "git-gui.desktop", "Type=Application\nName=Git GUI\nExec=git gui\nIcon=git-gui\n");
    f.package("git-gui", {"/usr/share/applications/git-gui.desktop", "/usr/share/git-gui/lib/git-gui.tcl"});
    program("system/usr/bin/git");
    f.package("git", {"/usr/bin/git"});
    f.desktopEntry(entries + "firefox.desktop", "Type=Application\nName=Firefox\nExec=firefox\nIcon=firefox\n");
    f.package("firefox-esr", {"/usr/share/applications/firefox.desktop", "/usr/bin/firefox"});
    // A Flatpak with a common word for its last component, a Snap.
    f.flatpak(true, "org.example.Music", "Type=Application\nName=Music\nExec=music\n");
    f.desktopEntry("system/var/lib/snapd/desktop/applications/spotify_spotify.desktop",
                   "Type=Application\nName=Spotify\nX-SnapInstanceName=spotify\n");
    // An AppImage with its integration's icon, another that borrows Firefox's icon, and a
    // local program whose entry points its icon at the user's pictures.
    program("home/u/Applications/Tool-1.0-x86_64.AppImage");
    f.desktopEntry("home/u/.local/share/applications/appimagekit-tool.desktop",
                   "Type=Application\nName=Tool\nIcon=appimagekit_tool\nExec="
                       + f.home("Applications/Tool-1.0-x86_64.AppImage") + " %U\n");
    program("home/u/Applications/Browser.AppImage");
    f.desktopEntry("home/u/.local/share/applications/browser.desktop",
                   "Type=Application\nName=Browser\nIcon=firefox\nExec=" + f.home("Applications/Browser.AppImage")
                       + "\n");
    program("home/u/.local/bin/go");
    f.desktopEntry("home/u/.local/share/applications/golang.desktop",
                   "Type=Application\nName=Go\nExec=go\nIcon=" + f.home("Pictures/me.png") + "\n");
    // A script run by the user's own node.
    program("home/u/.local/bin/node");
    f.tree.file("home/u/apps/mytool/index.js", "js");
    f.desktopEntry("home/u/.local/share/applications/mytool.desktop",
                   "Type=Application\nName=My Tool\nExec=node " + f.home("apps/mytool/index.js") + "\n");

    for (const char *path :
         {// Shared folders, and git's and Firefox's own.
          "home/u/.local/share/keyrings/login.keyring", "home/u/.local/share/fonts/a.ttf", "home/u/.config/autostart/a",
          "home/u/.config/user-dirs.dirs", "home/u/.config/git/config", "home/u/.cache/firefox/x",
          // Code's, and names that only begin like it.
          "home/u/.config/Code/settings.json", "home/u/.local/state/code/log", "home/u/.cache/codeium/x",
          "home/u/.config/Code - Insiders/a", "home/u/.config/code.json",
          "home/u/Downloads/code_1.85.1-1702462158_amd64.deb", "home/u/Downloads/code-review.deb",
          "home/u/Downloads/Code Review Checklist.pdf",
          // Git GUI's own.
          "home/u/.config/git-gui/prefs",
          // Music's, and the user's music.
          "home/u/.var/app/org.example.Music/config/a", "home/u/.cache/org.example.Music/x",
          "home/u/.local/share/Music/a", "home/u/Downloads/Music.tar.gz", "home/u/Downloads/music-collection.zip",
          "home/u/Downloads/Music.AppImage",
          // Spotify's.
          "home/u/snap/spotify/common/a", "home/u/.config/spotify/prefs",
          // The AppImages' icons and downloads.
          "home/u/.local/share/icons/hicolor/256x256/apps/appimagekit_tool.png",
          "home/u/.local/share/icons/hicolor/256x256/apps/appimagekit_tool2.png",
          "home/u/.local/share/icons/hicolor/48x48/apps/firefox.png", "home/u/Downloads/Tool-1.1-x86_64.AppImage",
          "home/u/Downloads/ToolBox-1.0.AppImage",
          // Go's, the picture its entry names, and names that begin like it.
          "home/u/.config/go/env", "home/u/.cache/go-build/00/a", "home/u/Pictures/me.png",
          // My Tool's.
          "home/u/.config/index.js/x", "home/u/.config/mytool/settings"})
        f.tree.file(path, "x");

    const Listed listed = list(f);
    const std::pair<const char *, std::vector<QString>> cases[] = {
        {"code", {".config/Code", ".local/state/code", "Downloads/code_1.85.1-1702462158_amd64.deb"}},
        {"git-gui", {".config/git-gui"}},
        // The Browser AppImage names Firefox's icon too: it is offered to neither.
        {"firefox", {".cache/firefox"}},
        {"org.example.Music", {".cache/org.example.Music", ".var/app/org.example.Music"}},
        {"spotify_spotify", {".config/spotify", "snap/spotify"}},
        {"appimagekit-tool",
         {".local/share/icons/hicolor/256x256/apps/appimagekit_tool.png", "Applications/Tool-1.0-x86_64.AppImage",
          "Downloads/Tool-1.1-x86_64.AppImage"}},
        {"browser", {"Applications/Browser.AppImage"}},
        {"golang", {".config/go", ".local/bin/go"}},
        {"mytool", {".config/index.js", ".config/mytool", "apps/mytool/index.js"}},
    };
    for (const auto &[id, expected] : cases)
        EXPECT_EQ(offered(f, listed, id), expected) << id;
}
