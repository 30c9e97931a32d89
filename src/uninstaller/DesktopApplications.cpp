#include "uninstaller/DesktopApplications.h"

#include "platform/Catalog.h"
#include "platform/DesktopEntry.h"
#include "platform/DisplayPath.h"
#include "platform/FolderWalk.h"
#include "platform/Log.h"
#include "platform/MountTable.h"
#include "platform/PackageDatabase.h"
#include "platform/RunningApplications.h"
#include "uninstaller/RelatedAppFilesScanner.h"

#include <QFileInfo>

#include <set>
#include <unistd.h>

namespace {

using Source = UninstallItem::Source;

// `path` lies inside `folder` (both canonical): the first component below it, else empty.
std::string componentBelow(const std::string &path, const std::string &folder)
{
    if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0
        || path[folder.size()] != '/')
        return {};
    const size_t start = folder.size() + 1;
    return path.substr(start, path.find('/', start) - start);
}

bool isInside(const std::string &path, const std::string &folder)
{
    return !componentBelow(path, folder).empty();
}

// The program an entry starts: its first word, past "env" and its assignments.
QString programOf(const QString &exec)
{
    return QString::fromStdString(platform::RunningApplications::execProgram(exec.toStdString()));
}

struct Found {
    std::string id;
    std::string path;
    bool userFolder = false;
};

// The entries of one applications folder, by desktop-file id ("kde/foo.desktop" is "kde-foo").
void entriesIn(platform::Catalog &catalog, const std::string &folder, bool userFolder,
               const platform::PseudoFileSystems &pseudo, std::set<std::string> &ids, std::vector<Found> &found,
               const std::atomic<bool> *stop)
{
    auto top = catalog.open(folder, true);
    if (!top || pseudo.contains(top->device()))
        return;
    platform::FolderWalk walk(std::move(top), folder);
    while (walk.next()) {
        if (stop && stop->load())
            return;
        const platform::Catalog::Entry &entry = walk.entry();
        if (entry.isDirectory()) {
            if (pseudo.contains(entry.device))
                walk.skip();
            continue;
        }
        // Flatpak and Snap export their entries as links; a link to a folder is never entered.
        if ((!entry.isRegular() && !entry.isSymlink()) || !entry.name.ends_with(".desktop"))
            continue;
        std::string id = walk.path().substr(folder.size() + 1);
        id.resize(id.size() - std::string(".desktop").size());
        for (char &c : id)
            if (c == '/')
                c = '-';
        if (ids.insert(id).second)
            found.push_back({id, walk.path(), userFolder});
    }
}

void addWord(QStringList &words, const QString &word)
{
    const QString lower = word.trimmed().toLower();
    if (!lower.isEmpty() && !words.contains(lower))
        words.push_back(lower);
}

// The ref of an installed Flatpak application, from its installation's "current" link.
QString flatpakRef(platform::Catalog &catalog, const std::string &installation, const std::string &appId)
{
    const std::string current = catalog.readLink(installation + "/app/" + appId + "/current");
    const QString id = platform::displayPath(appId);
    return current.empty() ? id : QStringLiteral("app/%1/%2").arg(id, platform::displayPath(current));
}

bool isHomeProgram(const std::string &canonical, const std::string &home)
{
    return isInside(canonical, home);
}

} // namespace

void DesktopApplications::list(const UninstallerDeps &context, const platform::PackageDatabase &packages,
                               const Found &found, const std::atomic<bool> *stop)
{
    const platform::PseudoFileSystems pseudo(*context.mounts);
    std::set<std::string> ids;
    std::vector<::Found> entries;
    entriesIn(*context.catalog, context.dataHome + "/applications", true, pseudo, ids, entries, stop);
    for (const std::string &dir : context.dataDirs)
        entriesIn(*context.catalog, platform::joinPath(dir, "applications"), false, pseudo, ids, entries, stop);

    const std::string home = platform::canonicalPath(context.home);
    const std::string userFlatpak = platform::canonicalPath(context.flatpakUser() + "/app");
    const std::string systemFlatpak = platform::canonicalPath(context.flatpakSystem + "/app");
    const std::string snaps = platform::canonicalPath(context.snapDesktopFolder);
    for (const ::Found &candidate : entries) {
        if (stop && stop->load())
            return;
        const auto entry = platform::DesktopEntry::read(candidate.path);
        if (!entry) {
            platform::log(QStringLiteral("Desktop entry left out, not valid UTF-8 or not an entry: %1")
                              .arg(platform::displayPath(candidate.path)));
            continue;
        }
        if (entry->value(QStringLiteral("Type")) != QLatin1String("Application")
            || entry->boolean(QStringLiteral("Hidden")) || entry->boolean(QStringLiteral("NoDisplay"))
            || !entry->shownIn(context.desktops))
            continue;

        auto item = std::make_shared<UninstallItem>();
        const std::string canonical = platform::canonicalPath(candidate.path);
        const QString program = programOf(entry->value(QStringLiteral("Exec")));
        if (const std::string package = packages.ownerOf(canonical); !package.empty()) {
            const platform::PackageDatabase::Package *info = packages.package(package);
            if (!info || info->system)
                continue;
            item->source = Source::Package;
            item->sourceName = QString::fromStdString(package);
            item->bundleVersion = info->version;
        } else if (const std::string appId = componentBelow(canonical, userFlatpak); !appId.empty()) {
            item->source = Source::Flatpak;
            item->flatpakUser = true;
            item->sourceName = platform::displayPath(appId);
            item->flatpakRef = flatpakRef(*context.catalog, context.flatpakUser(), appId);
            item->sizePath = context.flatpakUser() + "/app/" + appId;
        } else if (const std::string systemAppId = componentBelow(canonical, systemFlatpak); !systemAppId.empty()) {
            item->source = Source::Flatpak;
            item->sourceName = platform::displayPath(systemAppId);
            item->flatpakRef = flatpakRef(*context.catalog, context.flatpakSystem, systemAppId);
            item->sizePath = context.flatpakSystem + "/app/" + systemAppId;
        } else if (isInside(canonical, snaps)) {
            item->source = Source::Snap;
            QString name = entry->value(QStringLiteral("X-SnapInstanceName"));
            if (name.isEmpty())
                name = platform::displayPath(candidate.id).section('_', 0, 0);
            item->sourceName = name;
        } else if (candidate.userFolder && !program.isEmpty()) {
            std::string programPath = QFile::encodeName(program).toStdString();
            if (programPath.find('/') == std::string::npos)
                programPath = context.home + "/.local/bin/" + programPath;
            const std::string resolved = platform::canonicalPath(programPath);
            struct stat st {};
            if (!isHomeProgram(resolved, home) || ::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            item->source = QFileInfo(program).fileName().endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)
                               ? Source::AppImage
                               : Source::Local;
            item->ownFiles.push_back(programPath);
            item->sizePath = programPath;
        } else {
            continue;
        }

        item->path = candidate.path;
        item->name = entry->value(QStringLiteral("Name"));
        if (item->name.isEmpty())
            item->name = platform::displayPath(candidate.id);
        item->image = entry->value(QStringLiteral("Icon"));
        item->bundleID = platform::displayPath(candidate.id);
        item->isSystemAppStr = QStringLiteral("NO");
        const QFileInfo file(platform::displayPath(candidate.path));
        item->date = file.lastModified();
        addWord(item->matchWords, item->bundleID);
        addWord(item->matchWords, item->bundleID.section('.', -1));
        addWord(item->matchWords, QFileInfo(program).fileName());
        addWord(item->matchWords, entry->value(QStringLiteral("StartupWMClass")));
        addWord(item->matchWords, item->sourceName);
        if (auto root = platform::RemovalRoot::open(candidate.path.substr(0, candidate.path.find_last_of('/'))))
            item->root = std::make_shared<const platform::RemovalRoot>(std::move(*root));
        struct stat st {};
        if (lstat(candidate.path.c_str(), &st) == 0)
            item->identity = platform::ItemIdentity{st.st_dev, st.st_ino, std::nullopt};
        found(std::move(item));
    }
}
