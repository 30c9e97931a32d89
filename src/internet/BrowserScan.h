#pragma once

#include "internet/BrowserNode.h"
#include "internet/InternetCleanupDeps.h"
#include "internet/KindRules.h"

#include "platform/MountTable.h"

#include <QVariantMap>

#include <string>
#include <vector>

// Finds the installed browsers in the applications folders (desktop entries, and ".app"
// folders where someone keeps them) and gives each one a node per data kind that the path
// list names for its installation (deb, Snap or Flatpak), with the kind's value read now.
// The search follows no link and enters no pseudo file system. Widget-free: runs on a worker.
class BrowserScan {
public:
    static constexpr const char *browserWords[] = {"Safari", "Google Chrome", "Firefox", "Opera"};
    // Where a browser comes from, by its desktop entry: the keys of a path format that
    // differs between installations.
    static QString installationOf(const std::string &entryPath, const QString &flatpakId, const QString &snapName);

    // Looks at the deps' folders, path list and user, and leaves out the pseudo file systems
    // mounted now.
    explicit BrowserScan(const InternetCleanupDeps &deps);

    BrowserList scanBrowsers() const;
    // Appends the browsers found in the folder, searching plain folders below it depth first.
    void applicationsInPath(const std::string &folder, BrowserList &browsers) const;
    // The kinds of one browser, from the path list's entry for `word`.
    void getSubArrWithKey(const QString &word, BrowserNode &browser,
                          const KindRules::Installation &installation = {}) const;
    // The folder of the program an Exec line proves it starts, links resolved; empty when it
    // proves none.
    std::string programFolderOf(const QString &exec) const;

    static QString getIconWithKey(const QString &kind);
    // The locks of every profile the path list names, for every installation, whether or not
    // the browser is found: a browser that runs is known by them before any scan.
    std::vector<ProfileLock> knownLocks() const;

private:
    QStringList words() const;
    void addApplication(const QString &name, const std::string &path, const QString &icon,
                        KindRules::Installation installation, BrowserList &browsers) const;
    // The user-data folder of a Chromium-family installation, from its kinds' path formats.
    std::string userDataOf(const QVariantMap &kinds, const QString &source) const;

    std::vector<std::string> applicationFolders_;
    std::vector<std::string> programFolders_;
    QVariantMap eraserHistory_; // browser word -> kind name -> path format
    platform::PseudoFileSystems pseudo_;
    KindRules rules_;
    std::shared_ptr<const platform::RemovalRoot> home_;
};
