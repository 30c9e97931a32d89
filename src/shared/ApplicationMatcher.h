#pragma once

#include "platform/Catalog.h"

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class PackageDatabase;
class ProcessFacts;
struct TopWindow;
} // namespace platform

// Which desktop entry a process belongs to, only by proof of identity, in this order: the
// systemd unit or scope the desktop started it in ("app-gnome-firefox-4711.scope",
// "app-org.kde.konsole@12ab.service", "app-flatpak-org.gimp.GIMP-99.scope"), its Flatpak
// instance (/.flatpak-info in the process's root), its Snap app ("snap.firefox.firefox-<uuid>.scope"),
// an X11 window of the process (_NET_WM_PID) whose WM_CLASS is the entry's StartupWMClass or
// its desktop-file id, and last the executable: /proc/<pid>/exe the same file (device and
// inode) as the program the entry's Exec line runs; for a script, the script named on the
// command line of the interpreter it is run by; a file of the package that owns the entry
// (dpkg); or an AppImage's runtime naming the entry's file in APPIMAGE. A name alone never
// counts, and an entry whose program is missing, or is a program, script or package several
// entries share, has no executable to prove anything with.
class ApplicationMatcher {
public:
    struct Entry {
        QString name;     // the entry's untranslated Name
        QString icon;     // its Icon: a theme name or an absolute path
        std::string path; // where the entry lies
        std::string id;   // its desktop-file id, without ".desktop"
    };
    struct Places {
        std::vector<std::string> applicationDirs; // earlier folders win for one entry name
        std::string home;                         // what "~/" in an Exec line stands for
        std::vector<std::string> programFolders;  // $PATH
        std::string packageRoot;                  // where the dpkg database lies; empty for none
    };

    // Reads the application entries of the folders that are shown (not Hidden nor NoDisplay).
    explicit ApplicationMatcher(const Places &places);
    ~ApplicationMatcher();

    bool empty() const { return entries_.empty(); }
    const Entry &entry(int index) const { return entries_[size_t(index)].shown; }

    // The entry the desktop recorded at the launch: the unit, Flatpak or Snap the process runs
    // in. A wrapper script, a browser's helpers, a Flatpak's sandbox all run programs no entry
    // names, so this decides first. -1 for none.
    int entryOfLaunch(const platform::ProcessFacts &process) const;
    // The entry whose program, script, package or AppImage the process runs; `arguments` its
    // command line. -1 for none.
    int entryOfExecutable(const platform::ProcessFacts &process, const std::vector<std::string> &arguments) const;
    // The entry a window's WM_CLASS names; -1 for none.
    int entryOfWindow(const platform::TopWindow &window) const;

    // The desktop-file ids a systemd unit of a desktop launch may name, as the desktop
    // environments' naming says: app[-<launcher>]-<id>-<random>.scope and
    // app[-<launcher>]-<id>[@<random>].service, with "\x2d" for a "-" of the id. The launcher
    // is one word without "-", so "app-gnome-google\x2dchrome-4711.scope" gives
    // "gnome-google-chrome" (no launcher) and "google-chrome"; nothing for another unit.
    static std::vector<std::string> unitApplicationIds(const std::string &unit);

private:
    using FileId = platform::Identity;
    // An index from a proof to the entry it proves; -1 when several entries have the same
    // proof, which therefore names none of them.
    template <typename Key> using Index = std::map<Key, int>;

    struct Known {
        Entry shown;
        // The interpreters that run its script; empty when its program is not a script.
        std::set<FileId> runners;
    };

    void read(const std::string &dir, std::set<std::string> &seenIds);
    void indexProgram(int entry, const std::string &exec);
    int entryOfId(const std::string &id) const;
    int entryOfUnit(const std::string &unit) const;
    int entryOfFlatpak(const std::string &application) const;
    int entryOfSnap(const std::string &unit) const;
    int entryOfScript(const platform::ProcessFacts &process, const std::vector<std::string> &arguments,
                      const FileId &runner) const;
    int entryOfPackage(const platform::ProcessFacts &process) const;
    int entryOfAppImage(const platform::ProcessFacts &process) const;

    Places places_;
    platform::LinuxCatalog catalog_;
    std::vector<Known> entries_;
    Index<std::string> entryById_;
    Index<std::string> entryByFlatpak_;
    Index<std::string> entryByWindowClass_; // StartupWMClass
    Index<FileId> entryByProgram_;
    Index<FileId> entryByScript_;
    std::set<FileId> runners_; // of every script
    Index<std::string> entryByPackage_;
    std::shared_ptr<const platform::PackageDatabase> packages_;
};
