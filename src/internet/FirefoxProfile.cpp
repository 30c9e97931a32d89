#include "internet/FirefoxProfile.h"

#include "internet/BrowserFiles.h"
#include "platform/RegularFile.h"

#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr qint64 kMostBytes = 1 << 20;

struct Section {
    QString name;
    QMap<QString, QString> values;
};

QList<Section> readIni(const std::string &path)
{
    QList<Section> sections;
    const auto text = platform::readRegularFile(path, kMostBytes);
    if (!text)
        return sections;
    for (const QByteArray &raw : text->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            sections.append({line.mid(1, line.size() - 2), {}});
        else if (const qsizetype equals = line.indexOf('='); equals > 0 && !sections.isEmpty())
            sections.last().values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return sections;
}

bool climbs(const std::string &path)
{
    return path == ".." || path.starts_with("../") || path.find("/../") != std::string::npos || path.ends_with("/..");
}

// A profile that is there as a real folder, not a link.
FirefoxProfile made(const std::string &folder, const QString &path, bool relative)
{
    const std::string bytes = path.toStdString();
    if (bytes.empty() || climbs(bytes) || (!relative && !bytes.starts_with('/')))
        return {};
    const std::string below = bytes.starts_with('/') ? bytes.substr(1) : bytes;
    FirefoxProfile profile = relative ? FirefoxProfile{folder + below, below} : FirefoxProfile{bytes, {}};
    struct stat st {};
    if (lstat(profile.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return profile;
}

FirefoxProfile byName(const std::string &folder)
{
    const auto names = BrowserFiles::getAllFileWithPath(folder);
    if (!names)
        return {};
    for (const char *end : {".default-release", ".default-esr", ".default"}) {
        const auto found = std::find_if(names->rbegin(), names->rend(),
                                        [end](const std::string &name) { return name.ends_with(end); });
        if (found != names->rend())
            return {folder + *found, *found};
    }
    return {};
}

} // namespace

FirefoxProfile FirefoxProfile::in(const std::string &folder)
{
    const QList<Section> sections = readIni(folder + "profiles.ini");
    QList<const Section *> profiles;
    for (const Section &section : sections)
        if (section.name.startsWith("Profile"))
            profiles.append(&section);
    const auto relativeOf = [&](const QString &profilePath) {
        for (const Section *profile : profiles)
            if (profile->values.value("Path") == profilePath)
                return profile->values.value("IsRelative", "1") == "1";
        return !profilePath.startsWith('/');
    };
    for (const Section &section : sections) {
        const QString path = section.values.value("Default");
        if (section.name.startsWith("Install") && !path.isEmpty())
            return made(folder, path, relativeOf(path));
    }
    for (const Section *profile : profiles)
        if (profile->values.value("Default") == "1")
            return made(folder, profile->values.value("Path"), relativeOf(profile->values.value("Path")));
    if (profiles.size() == 1)
        return made(folder, profiles.front()->values.value("Path"), relativeOf(profiles.front()->values.value("Path")));
    return profiles.isEmpty() ? byName(folder) : FirefoxProfile{};
}

std::string FirefoxProfile::localFolder(const std::string &cacheFolder) const
{
    if (path.empty())
        return {};
    return relative.empty() ? path : cacheFolder + relative;
}
