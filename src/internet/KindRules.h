#pragma once

#include "internet/KindTarget.h"

#include <QString>

#include <memory>
#include <string>

// The value and cleaning rules of every data kind of the four browsers. The browser is
// chosen by its display name ("Google Chrome", then "Firefox", "Opera", "Safari"); a kind's
// path is its path format with "%@" replaced by the user name, a leading "/home/" standing
// for the users folder.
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

    explicit KindRules(Home home);

    KindTarget target(const QString &browserName, const QString &kind, const QString &format) const;
    // The value text of the target as it is on disk now.
    QString measure(const KindTarget &target) const;
    // Records who each item to remove is now, below the user's home (`root`).
    void see(KindTarget &target, std::shared_ptr<const platform::RemovalRoot> root) const;
    // Empties and removes what the target names; true when all of it is done.
    bool clean(const KindTarget &target) const;

    const Home &home() const { return home_; }
    std::string safariLibrary() const { return home_.userHome() + "/Library/Safari"; }

    static QString itemsText(int64_t count, bool plural);

private:
    KindTarget chrome(const QString &kind, const std::string &p) const;
    KindTarget firefox(const QString &kind, const std::string &p) const;
    KindTarget opera(const QString &kind, const std::string &p) const;
    KindTarget safari(const QString &kind, const std::string &p) const;

    Home home_;
};
