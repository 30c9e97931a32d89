#pragma once

#include "internet/KindTarget.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

// The value and cleaning rules of every data kind of the browsers. The rules are chosen by
// the browser's display name ("Google Chrome", then "Firefox", "Opera", "Safari", then a
// word of the Chromium family, whose data has Google Chrome's shape); a kind's paths are its
// path formats with "%@" replaced by the user name, a leading "/home/" standing for the
// users folder.
class KindRules {
public:
    struct Home {
        std::string usersFolder; // "/home" on the real machine
        QString userName;
        // The user of the services' standard folders; the folder that holds the home when the
        // home is named after the user, else the users folder.
        static Home current();
        std::string userHome() const;
        std::string resolve(const QString &format) const;
    };

    explicit KindRules(Home home, QStringList chromiumFamily = {});

    // `formats` holds one path format, or several where the kind's data lies in several
    // places (both of Chrome's cookie databases; Firefox's profiles folder, then its caches).
    KindTarget target(const QString &browserName, const QString &kind, const QStringList &formats) const;
    // The value text of the target as it is on disk now.
    QString measure(const KindTarget &target) const;
    // Records who each item to remove is now, below the user's home (`root`).
    void see(KindTarget &target, std::shared_ptr<const platform::RemovalRoot> root) const;
    // Empties and removes what the target names; true when all of it is done, else `why`
    // hears what is left and why.
    bool clean(const KindTarget &target, QString &why) const;

    const Home &home() const { return home_; }
    std::string safariLibrary() const { return home_.userHome() + "/Library/Safari"; }

    static QString itemsText(int64_t count, bool plural);

private:
    KindTarget chrome(const QString &kind, const std::vector<std::string> &p) const;
    KindTarget firefox(const QString &kind, const std::vector<std::string> &p) const;
    KindTarget opera(const QString &kind, const std::string &p) const;
    KindTarget safari(const QString &kind, const std::string &p) const;

    Home home_;
    QStringList chromiumFamily_;
};
