#pragma once

#include <QString>

#include <map>
#include <set>

namespace platform {
class PackageDatabase;
}

// Who names what, so that a file in the user's folders is offered to one application only when
// nobody else could own it: every installed package claims its name, its programs' file names
// and its icons; every desktop entry its id and its icon, for whoever owns the entry. Names
// are compared case aside. Built by the listing, read by the related-files search.
class NameClaims {
public:
    void claim(const QString &name, const QString &owner);
    void claimIcon(const QString &icon, const QString &owner);
    void claimPackages(const platform::PackageDatabase &packages);

    // Someone other than `owner` names it.
    bool claimedByOther(const QString &name, const QString &owner) const;
    bool iconClaimedByOther(const QString &icon, const QString &owner) const;

    static QString packageOwner(const QString &package) { return QStringLiteral("package:") + package; }

private:
    static bool byOther(const std::map<QString, std::set<QString>> &claims, const QString &name, const QString &owner);

    std::map<QString, std::set<QString>> names_;
    std::map<QString, std::set<QString>> icons_;
};
