#pragma once

#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/TempTree.h"
#include "uninstaller/PackageKitBus.h"
#include "uninstaller/UninstallItem.h"
#include "uninstaller/UninstallRemover.h"
#include "uninstaller/UninstallSummary.h"
#include "uninstaller/UninstallerDeps.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// PackageKit as a test wants it: every transaction recorded as "Method arg arg ...", each
// answered by `answer`, or by default as the apt backend answers: every package resolves, and
// a removal takes along every package that needs one of those removed (`dependents`), whatever
// allow_deps says; a simulation lists them as Package signals and removes nothing, a real one
// tells `removed` of each package it takes.
class RecordingPackageKit : public PackageKitBus {
public:
    std::function<Answer(const QString &method, const QVariantList &arguments)> answer;
    std::map<QString, QStringList> dependents;
    std::function<void(const QString &package)> removed;

    Answer transaction(const QString &method, const QVariantList &arguments) override;
    QStringList calls() const;

    static Answer resolved(const QStringList &packages);
    static Answer success();
    static Answer error(uint code, const QString &details);

private:
    mutable std::mutex mutex_;
    QStringList calls_;
};

// A machine in a temporary folder: the standard folders of FakeFolders, a data folder given
// with a trailing slash as real sessions do, a dpkg database, Flatpak installations, a Snap
// folder, fake `flatpak` and `snap` programs and PackageKit double; with helpers that make
// application bundles, desktop entries and packages there.
class UninstallFixture {
public:
    UninstallFixture();

    std::string home(const std::string &relative) const { return folders.roots.home + '/' + relative; }

    // <relative>/Contents/Info.plist with the keys that are not empty.
    std::string bundle(const std::string &relative, const QString &identifier, const QString &name = {},
                       const QString &version = {}, const QString &executable = {});
    std::string desktopEntry(const std::string &relative, const std::string &body);
    // An installed package in the dpkg database that owns these files (paths below the root).
    void package(const std::string &name, const std::vector<std::string> &files, const std::string &extraFields = {});
    // dpkg's database says the package is gone, its configuration files left.
    void packageRemoved(const std::string &name);
    // An installed Flatpak application of the user's or the system's installation, with its
    // exported entry.
    std::string flatpak(bool user, const std::string &appId, const std::string &body);
    // A fake program that records its arguments in <name>.argv, prints `say` and exits with `status`.
    QString fakeTool(const std::string &name, int status, const std::string &say = {});
    std::vector<std::string> toolCalls(const std::string &name) const;
    // An item as the listing makes it.
    static AppItem item(const std::string &path);

    ServicesScope scope;
    TempTree tree;
    FakeFolders folders{tree};
    std::shared_ptr<RecordingPackageKit> packageKit = std::make_shared<RecordingPackageKit>();
    UninstallerDeps context;

private:
    std::string status_;
};

std::vector<std::string> pathsOf(const std::vector<AppItem> &items);

// A removal's reports as the related-files window takes them: into a summary, with the bytes
// freed; the test reads them once the removal has ended.
class SummaryReports : public UninstallRemoverDelegate {
public:
    explicit SummaryReports(const std::vector<std::vector<AppItem>> &groups);
    void deleteRelatedFile(const platform::Run &run, const AppItem &item, bool wasGone) override;
    void deleteRelatedFileFail(const platform::Run &run, const AppItem &item, const QString &reason) override;
    void removalEnded(const platform::Run &run, bool stopped) override;
    bool ended();

    std::mutex mutex;
    UninstallSummary summary;
    uint64_t freed = 0;
};
