#pragma once

#include "internet/KindTarget.h"
#include "internet/ProfileGuard.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

// The value and cleaning rules of every data kind of the browsers. The rules are chosen by
// the browser's display name ("Google Chrome", then "Firefox", "Opera", "Safari", then a
// word of the Chromium family, whose data has Google Chrome's shape). A kind's paths are its
// path formats with a leading "/home/%@" standing for the user's home and any other "%@" for
// the user name. Each kind names fixed files, folders and statements of the browser's own
// layout, in the profiles proven to be the browser's (ProfileGuard); never entries picked by
// a part of their name from a folder anyone may fill.
class KindRules {
public:
    struct Home {
        std::string folder; // the user's home, as the platform layer gives it
        QString userName;
        // The XDG base folders; empty for their usual places in the home.
        std::string configHome, cacheHome, dataHome, stateHome;
        static Home current();
        std::string resolve(const QString &format) const;
    };

    // One installation of a browser: where it comes from and what the scan proved of it.
    struct Installation {
        QString source = "deb"; // "deb", "Snap" or "Flatpak": the key of its path formats
        // The folder of its real program (links resolved); empty when unknown. Names Firefox's
        // [Install…] section.
        std::string programFolder;
        // The Chromium family: the user-data folder, which holds "Local State" and the lock.
        std::string userData;
    };

    explicit KindRules(Home home, QStringList chromiumFamily = {});

    // `formats` holds one path format, or several where the kind's data lies in several
    // places (both of Chrome's cookie databases; Firefox's profiles folder, then its caches).
    // In a Chromium-family format the folder "Default" stands for each profile in turn.
    KindTarget target(const QString &browserName, const QString &kind, const QStringList &formats,
                      const Installation &installation) const;
    // How much the target holds now (bytes or items), and its value text.
    int64_t amount(const KindTarget &target) const;
    QString valueText(const KindTarget &target, int64_t amount) const;
    QString measure(const KindTarget &target) const { return valueText(target, amount(target)); }
    // Records who each item to remove is now, below the user's home (`root`).
    void see(KindTarget &target, std::shared_ptr<const platform::RemovalRoot> root) const;
    // Empties and removes what the target names, and what that met: SQLite's words at each
    // database not emptied, then the errno and path of each item not removed; empty when all
    // of it went. What the scan could not reach (`unreachable`) is left alone, not among them.
    std::vector<platform::PathError> clean(const KindTarget &target) const;

    const Home &home() const { return home_; }
    std::string safariLibrary() const { return home_.folder + "/Library/Safari"; }
    // A path as the page shows it: "~/…" below the home.
    QString shown(const std::string &path) const;

    static QString itemsText(int64_t count, bool plural);
    // The user-data folder of a Chromium-family path format resolved: what precedes its
    // profile folder "Default"; empty when it names none.
    static std::string userDataOf(const std::string &path);

private:
    struct ChromiumProfiles {
        std::vector<std::string> names;
        QStringList refused;
    };
    ChromiumProfiles chromiumProfiles(const std::string &userData) const;
    KindTarget chrome(const QString &kind, const std::vector<std::string> &p, const Installation &installation) const;
    KindTarget firefox(const QString &kind, const std::vector<std::string> &p, const Installation &installation) const;
    KindTarget opera(const QString &kind, const std::string &p) const;
    KindTarget safari(const QString &kind, const std::string &p) const;
    QString refusal(const std::string &folder, const platform::PathError &why) const;

    Home home_;
    QStringList chromiumFamily_;
    ProfileGuard guard_;
};
