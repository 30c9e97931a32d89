#include "UninstallFixture.h"

#include "platform/PropertyList.h"
#include "shared/SizeText.h"
#include "uninstaller/RelatedAppFilesScanner.h"

#include <QFile>
#include <QVariantMap>

#include <fstream>
#include <sys/stat.h>

// Records the call as one line, the method and then each argument, with string lists joined by
// commas. A set `answer` hook then decides the reply alone. Otherwise Resolve reports every asked
// package as installed, and any other method is treated as a removal whose second argument lists
// package ids.
PackageKitBus::Answer RecordingPackageKit::transaction(const QString &method, const QVariantList &arguments)
{
    QStringList words{method};
    for (const QVariant &argument : arguments)
        words << (argument.typeId() == QMetaType::QStringList ? argument.toStringList().join(',')
                                                              : argument.toString());
    {
        std::lock_guard lock(mutex_);
        calls_ << words.join(' ');
    }
    if (answer)
        return answer(method, arguments);
    if (method == QLatin1String("Resolve"))
        return resolved(arguments.value(1).toStringList());
    // Only the name before the first ';' of each id is kept, e.g.
    // "foo;1.0-1;amd64;installed:debian" becomes "foo".
    QStringList taken;
    for (const QString &id : arguments.value(1).toStringList())
        taken << id.section(';', 0, 0);
    // `taken` grows inside the loop, so dependents of dependents are reached too, and the contains
    // check keeps each package once. Example: dependents {a:[b], b:[c]} and taken [a] gives [a, b,
    // c].
    for (qsizetype i = 0; i < taken.size(); ++i)
        if (const auto found = dependents.find(taken[i]); found != dependents.end())
            for (const QString &dependent : found->second)
                if (!taken.contains(dependent))
                    taken << dependent;
    Answer done = success();
    // The first argument holds the transaction flags. With flagSimulate set, each package only
    // comes back as an infoRemoving entry; otherwise each one goes to the `removed` hook, if one
    // is set.
    const bool simulate = arguments.value(0).toULongLong() & flagSimulate;
    for (const QString &package : taken) {
        if (simulate)
            done.packages.emplace_back(infoRemoving, package + QStringLiteral(";1.0-1;amd64;installed:debian"));
        else if (removed)
            removed(package);
    }
    return done;
}

QStringList RecordingPackageKit::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

PackageKitBus::Answer RecordingPackageKit::resolved(const QStringList &packages)
{
    Answer answer = success();
    for (const QString &package : packages)
        answer.packages.emplace_back(1, package + QStringLiteral(";1.0-1;amd64;installed:debian"));
    return answer;
}

PackageKitBus::Answer RecordingPackageKit::success()
{
    Answer answer;
    answer.exit = exitSuccess;
    return answer;
}

PackageKitBus::Answer RecordingPackageKit::error(uint code, const QString &details)
{
    Answer answer;
    answer.failed = true;
    answer.errorCode = code;
    answer.errorDetails = details;
    answer.exit = 2;
    return answer;
}

UninstallFixture::UninstallFixture()
{
    const auto &roots = folders.roots;
    context.home = roots.home;
    context.configHome = roots.home + "/.config";
    context.dataHome = roots.dataHome;
    context.cacheHome = roots.cacheHome;
    context.stateHome = roots.home + "/.local/state";
    context.downloadDir = roots.downloadDir;
    // Every data folder lies under the fixture's roots or tree, so listing reads no real system
    // folder.
    context.dataDirs = {roots.dataHome + "/flatpak/exports/share", tree.path("system/var/lib/flatpak/exports/share"),
                        tree.path("system/usr/share/"), tree.path("system/var/lib/snapd/desktop")};
    context.dpkgRoot = tree.path("system");
    context.flatpakSystem = tree.path("system/var/lib/flatpak");
    context.snapDesktopFolder = tree.path("system/var/lib/snapd/desktop/applications");
    context.desktops = {QStringLiteral("GNOME")};
    context.flatpakProgram = fakeTool("flatpak", 0);
    context.snapProgram = fakeTool("snap", 0);
    context.packageKit = packageKit;
    context.programFolders = {roots.home + "/.local/bin", tree.path("system/usr/bin")};
    context.snapFolder = tree.path("system/var/lib/snapd/snaps");
    // The hook captures `this`, so the fixture must stay in place while anything can still call
    // the double.
    packageKit->removed = [this](const QString &package) { packageRemoved(package.toStdString()); };
    tree.folder("home/u/.config");
}

std::string UninstallFixture::bundle(const std::string &relative, const QString &identifier, const QString &name,
                                     const QString &version, const QString &executable)
{
    const std::string path = tree.folder(relative);
    QVariantMap keys;
    const std::pair<const char *, QString> values[] = {{"CFBundleIdentifier", identifier},
                                                       {"CFBundleName", name},
                                                       {"CFBundleShortVersionString", version},
                                                       {"CFBundleExecutable", executable}};
    // Null values are skipped, so passing QString() builds a bundle without that key; an empty but
    // non-null string is still written.
    for (const auto &[key, value] : values)
        if (!value.isNull())
            keys.insert(QString::fromLatin1(key), value);
    tree.folder(relative + "/Contents");
    platform::PropertyList::write(QFile::decodeName(QByteArray::fromStdString(path + "/Contents/Info.plist")), keys);
    return path;
}

std::string UninstallFixture::desktopEntry(const std::string &relative, const std::string &body)
{
    return tree.file(relative, "[Desktop Entry]\n" + body);
}

void UninstallFixture::package(const std::string &name, const std::vector<std::string> &files,
                               const std::string &extraFields)
{
    // status_ gathers every added package, and the whole file is rewritten each time. The extra
    // fields come before the blank line that ends the stanza.
    status_ += "Package: " + name + "\nStatus: install ok installed\nPriority: optional\nVersion: 1.0-1\n" + extraFields
               + "\n";
    tree.file("system/var/lib/dpkg/status", status_);
    // The .list file starts with "/." and then holds one path per line.
    std::string list = "/.\n";
    for (const std::string &file : files)
        list += file + "\n";
    tree.file("system/var/lib/dpkg/info/" + name + ".list", list);
}

void UninstallFixture::packageRemoved(const std::string &name)
{
    const std::string installed = "Package: " + name + "\nStatus: install ok installed\n";
    // Only an exact "install ok installed" stanza for this name changes, to "deinstall ok
    // config-files". An unknown or already removed package leaves the text as it was, though the
    // file is still rewritten.
    if (const size_t at = status_.find(installed); at != std::string::npos)
        status_.replace(at, installed.size(), "Package: " + name + "\nStatus: deinstall ok config-files\n");
    tree.file("system/var/lib/dpkg/status", status_);
}

std::string UninstallFixture::flatpak(bool user, const std::string &appId, const std::string &body)
{
    const std::string installation = user ? "home/u/.local/share/flatpak" : "system/var/lib/flatpak";
    const std::string app = installation + "/app/" + appId;
    // Mirrors an installation's layout: `current` points at x86_64/stable, and the exported entry
    // links back three levels from exports/share/applications to the installation root.
    tree.link(app + "/current", "x86_64/stable");
    const std::string entry = app + "/x86_64/stable/active/export/share/applications/" + appId + ".desktop";
    desktopEntry(entry, body);
    return tree.link(installation + "/exports/share/applications/" + appId + ".desktop",
                     "../../../app/" + appId + "/current/active/export/share/applications/" + appId + ".desktop");
}

QString UninstallFixture::fakeTool(const std::string &name, int status, const std::string &say)
{
    const std::string log = tree.path("tools/" + name + ".argv");
    // The script appends each argument on its own line to tools/<name>.argv, closes the call with
    // a '---' line, echoes `say` inside single quotes and exits with `status`.
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log
                               + "'\necho '---' >> '" + log + "'\necho '" + say + "'\nexit " + std::to_string(status)
                               + "\n";
    const std::string path = tree.file("tools/" + name, script);
    chmod(path.c_str(), 0755);
    return QString::fromStdString(path);
}

std::vector<std::string> UninstallFixture::toolCalls(const std::string &name) const
{
    std::vector<std::string> calls;
    std::ifstream in(tree.path("tools/" + name + ".argv"));
    std::string line, call;
    // Lines up to each '---' are joined with spaces into one call, e.g. "remove", "x", "---" gives
    // "remove x". Lines after the last '---' are dropped.
    while (std::getline(in, line)) {
        if (line == "---") {
            calls.push_back(call);
            call.clear();
        } else {
            call += (call.empty() ? "" : " ") + line;
        }
    }
    return calls;
}

AppItem UninstallFixture::item(const std::string &path)
{
    return RelatedAppFilesScanner::constructItem(path);
}

std::vector<std::string> pathsOf(const std::vector<AppItem> &items)
{
    std::vector<std::string> paths;
    for (const AppItem &item : items)
        paths.push_back(item->path);
    return paths;
}

SummaryReports::SummaryReports(const std::vector<std::vector<AppItem>> &groups)
{
    for (const auto &group : groups)
        summary.addGroup(group, group);
}

void SummaryReports::deleteRelatedFile(const platform::Run &, const AppItem &item, bool wasGone)
{
    std::lock_guard lock(mutex);
    summary.removed(item);
    // An item that was already gone counts as removed but adds nothing to `freed`; otherwise its
    // size text is parsed and added.
    if (!wasGone)
        freed += SizeText::parse(item->size);
}

void SummaryReports::deleteRelatedFileFail(const platform::Run &, const AppItem &item, const QString &reason)
{
    std::lock_guard lock(mutex);
    summary.failed(item, reason);
}

void SummaryReports::removalEnded(const platform::Run &, bool stopped)
{
    std::lock_guard lock(mutex);
    summary.ended(stopped);
}

bool SummaryReports::ended()
{
    std::lock_guard lock(mutex);
    return summary.isEnded();
}
