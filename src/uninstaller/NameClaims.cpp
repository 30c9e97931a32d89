/*
 * Keeps two maps from a lowercased name to the set of owners that claimed it, one for names and
 * one for icons. Claims only add to the sets, so the order of the claim calls never changes an
 * answer.
 */
#include "uninstaller/NameClaims.h"

#include "platform/PackageDatabase.h"

void NameClaims::claim(const QString &name, const QString &owner)
{
    // Empty names and icons are never recorded.
    if (!name.isEmpty())
        names_[name.toLower()].insert(owner);
}

void NameClaims::claimIcon(const QString &icon, const QString &owner)
{
    if (!icon.isEmpty())
        icons_[icon.toLower()].insert(owner);
}

void NameClaims::claimPackages(const platform::PackageDatabase &packages)
{
    for (const auto &[name, package] : packages.packages()) {
        // A package is its own owner under the key "package:" followed by its name.
        const QString owner = packageOwner(QString::fromStdString(name));
        claim(QString::fromStdString(name), owner);
        for (const std::string &program : package.programs)
            claim(QString::fromStdString(program), owner);
        for (const std::string &icon : package.icons)
            claimIcon(QString::fromStdString(icon), owner);
    }
}

bool NameClaims::byOther(const std::map<QString, std::set<QString>> &claims, const QString &name, const QString &owner)
{
    const auto found = claims.find(name.toLower());
    if (found == claims.end())
        return false;
    // A name nobody claimed gives false. {"package:a"} asked about for "package:a" gives false.
    // {"package:a", "bundle:/x"} gives true even for "package:a", since a second owner exists.
    return found->second.size() > 1 || !found->second.count(owner);
}

bool NameClaims::claimedByOther(const QString &name, const QString &owner) const
{
    return byOther(names_, name, owner);
}

bool NameClaims::iconClaimedByOther(const QString &icon, const QString &owner) const
{
    return byOther(icons_, icon, owner);
}
