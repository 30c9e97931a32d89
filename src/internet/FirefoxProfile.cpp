/*
 * Reads profiles.ini into ordered sections of key/value pairs and picks the profile folder that
 * one installation uses. `named` turns a Path= value into a full path and a relative part, and
 * `present` checks the path with lstat without following links. `byName` looks for a folder by
 * name when profiles.ini names nothing. `in` applies the choice rules in order, while `listed`
 * returns every named profile, and `localFolder` maps a profile to its cache folder.
 */
#include "internet/FirefoxProfile.h"

#include "internet/BrowserFiles.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QList>
#include <QMap>

#include <algorithm>
#include <set>
#include <sys/stat.h>

namespace {

// At most 1 MiB of profiles.ini is read.
constexpr qint64 kMostBytes = 1 << 20;

struct Section {
    QString name;
    QMap<QString, QString> values;
};

QList<Section> readIni(const std::string &path)
{
    QList<Section> sections;
    const auto text = platform::readRegularFile(path, kMostBytes);
    // A file that cannot be read gives no sections, so `in` falls back to `byName`.
    if (!text)
        return sections;
    for (const QByteArray &raw : text->split('\n')) {
        // Trimming also removes the "\r" of CRLF line ends.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            sections.append({line.mid(1, line.size() - 2), {}});
        else if (const qsizetype equals = line.indexOf('='); equals > 0 && !sections.isEmpty())
            sections.last().values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return sections;
}

// The profile a Path= value names, as written: relative below the profiles folder unless the
// profile says IsRelative=0 (or, for an [Install…] default that no profile lists, it starts
// with "/").
FirefoxProfile named(const std::string &folder, const QString &path, bool relative)
{
    const std::string bytes = QFile::encodeName(path).toStdString();
    if (bytes.empty())
        return {};
    // An absolute profile keeps an empty relative part, which `localFolder` relies on.
    if (!relative)
        return {bytes, {}};
    // Only one leading "/" is stripped. For example, with folder "p/", the value "abc.default"
    // gives path "p/abc.default" and relative part "abc.default".
    const std::string below = bytes.starts_with('/') ? bytes.substr(1) : bytes;
    return {folder + below, below};
}

// Something is there: a folder, or a link the caller will refuse. A file is no profile.
bool present(const FirefoxProfile &profile)
{
    struct stat st {};
    // lstat reports a link itself instead of its target, so a link passes here and is left for the
    // caller to refuse.
    return !profile.path.empty() && lstat(profile.path.c_str(), &st) == 0
           && (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode));
}

FirefoxProfile byName(const std::string &folder)
{
    const auto names = BrowserFiles::getAllFileWithPath(folder);
    if (!names)
        return {};
    // The suffixes are tried in order of preference, and for each one the last matching name in
    // the list wins.
    for (const char *end : {".default-release", ".default-esr", ".default"}) {
        const auto found = std::find_if(names->rbegin(), names->rend(),
                                        [end](const std::string &name) { return name.ends_with(end); });
        if (found != names->rend())
            return {folder + *found, *found};
    }
    return {};
}

} // namespace

FirefoxProfile FirefoxProfile::in(const std::string &folder, const Installation &installation)
{
    const QList<Section> sections = readIni(folder + "profiles.ini");
    // These pointers point into `sections`, which lives until the function returns.
    QList<const Section *> profiles;
    QList<const Section *> installs;
    for (const Section &section : sections) {
        if (section.name.startsWith("Profile"))
            profiles.append(&section);
        else if (section.name.startsWith("Install") && !section.values.value("Default").isEmpty())
            installs.append(&section);
    }
    const auto profileAt = [&](const QString &profilePath) {
        for (const Section *profile : profiles)
            if (profile->values.value("Path") == profilePath)
                return named(folder, profilePath, profile->values.value("IsRelative", "1") == "1");
        return named(folder, profilePath, !profilePath.startsWith('/'));
    };

    const Section *own = nullptr;
    for (const Section *install : installs)
        if (!installation.hash.isEmpty() && install->name.mid(7).compare(installation.hash, Qt::CaseInsensitive) == 0)
            own = install;
    if (!own && installation.ownsFolder && installs.size() == 1)
        own = installs.front();
    if (own) {
        const FirefoxProfile profile = profileAt(own->values.value("Default"));
        // If the installation's own default folder is missing, the rules below are tried instead
        // of returning nothing.
        if (present(profile))
            return profile;
    }
    // Another installation's default is its own, whatever else marks it.
    std::set<std::string> others;
    for (const Section *install : installs)
        if (install != own)
            others.insert(profileAt(install->values.value("Default")).path);
    const auto usable = [&](const Section *section) {
        const FirefoxProfile profile = profileAt(section->values.value("Path"));
        return present(profile) && !others.contains(profile.path) ? profile : FirefoxProfile{};
    };
    // [Profile…] sections marked Default=1 are tried in file order, and the first usable one wins.
    for (const Section *profile : profiles)
        if (profile->values.value("Default") == "1")
            if (FirefoxProfile found = usable(profile); !found.path.empty())
                return found;
    if (profiles.size() == 1)
        return usable(profiles.front());
    // The folder is searched by name only when profiles.ini has no profile or install section at
    // all. A file that lists profiles but none usable gives no profile.
    return profiles.isEmpty() && installs.isEmpty() ? byName(folder) : FirefoxProfile{};
}

std::vector<std::string> FirefoxProfile::listed(const std::string &folder)
{
    std::vector<std::string> paths;
    for (const Section &section : readIni(folder + "profiles.ini")) {
        // Every [Profile…] section counts, even one whose folder is missing or that another
        // installation owns. Only an empty Path is skipped.
        if (!section.name.startsWith("Profile"))
            continue;
        const QString path = section.values.value("Path");
        const FirefoxProfile profile = named(folder, path, section.values.value("IsRelative", "1") == "1");
        if (!profile.path.empty())
            paths.push_back(profile.path);
    }
    return paths;
}

std::string FirefoxProfile::localFolder(const std::string &cacheFolder) const
{
    if (path.empty())
        return {};
    // For example, with cacheFolder "c/" and relative part "abc.default", the result is
    // "c/abc.default".
    return relative.empty() ? path : cacheFolder + relative;
}
