#include "UninstallFixture.h"

#include "platform/PackageDatabase.h"
#include "platform/ProgramRunner.h"
#include "uninstaller/DesktopApplications.h"
#include "uninstaller/NameClaims.h"
#include "uninstaller/UninstallRemover.h"

#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::ProgramRunner;

const QString probe = QStringLiteral("pumicor-roundtrip-probe");
const QString dependent = QStringLiteral("pumicor-roundtrip-dependent");

ProgramRunner::Result run(const QString &program, const QStringList &arguments)
{
    ProgramRunner::Options options;
    options.limit = std::chrono::minutes(2);
    options.errors = ProgramRunner::Errors::Merged;
    // dpkg looks for ldconfig and its friends in the administrator's folders.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       environment.value(QStringLiteral("PATH")) + QStringLiteral(":/usr/sbin:/sbin"));
    options.environment = environment;
    return ProgramRunner::run(program, arguments, options);
}

bool installed(const QString &package)
{
    const ProgramRunner::Result status =
        run(QStringLiteral("dpkg-query"),
            {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("--"), package});
    return status.ok() && status.out.contains("install ok installed");
}

// The machine's system bus, started for the test when there is none; stopped again after.
class SystemBus {
public:
    SystemBus()
    {
        if (access("/run/dbus/system_bus_socket", F_OK) == 0)
            return;
        const ProgramRunner::Result started =
            run(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--system"), QStringLiteral("--fork"), QStringLiteral("--print-pid")});
        if (started.ok())
            pid_ = started.out.trimmed().toInt();
    }
    ~SystemBus()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        // The daemon leaves its pid file and socket behind; a later start would refuse.
        unlink("/run/dbus/pid");
        unlink("/run/dbus/system_bus_socket");
    }

private:
    pid_t pid_ = 0;
};

// The variables that lead flatpak to an installation, pointed at a temporary home for the
// test's length: the Uninstaller's own call inherits them, and the real home is never reached.
class TemporaryHome {
public:
    explicit TemporaryHome(const UninstallFixture &f)
    {
        const auto &roots = f.folders.roots;
        change("HOME", roots.home);
        change("XDG_DATA_HOME", roots.dataHome);
        change("XDG_CACHE_HOME", roots.cacheHome);
        change("XDG_CONFIG_HOME", roots.home + "/.config");
        // No session bus: nothing of a real session is asked.
        saved_.push_back({"DBUS_SESSION_BUS_ADDRESS", qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                          qgetenv("DBUS_SESSION_BUS_ADDRESS")});
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~TemporaryHome()
    {
        for (const Saved &saved : saved_) {
            if (saved.set)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }

private:
    struct Saved {
        const char *name;
        bool set;
        QByteArray value;
    };
    void change(const char *name, const std::string &value)
    {
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, QByteArray::fromStdString(value));
    }
    std::vector<Saved> saved_;
};

// Listed applications uninstalled on the global queue, as the page runs it: "Uninstall
// complete" when every one is gone, else the end text; nothing when it did not end within
// `limitMs`.
std::optional<QString> uninstall(const UninstallerDeps &context, const std::vector<std::vector<AppItem>> &groups,
                                 int limitMs)
{
    auto reports = std::make_shared<SummaryReports>(groups);
    auto remover = std::make_shared<UninstallRemover>(&UninstallRemover::removeWithOwnRights, context);
    remover->setDelegate(reports);
    remover->executeDelete(groups);
    if (!QTest::qWaitFor([&] { return reports->ended(); }, limitMs))
        return std::nullopt;
    std::lock_guard lock(reports->mutex);
    return reports->summary.isComplete() ? QStringLiteral("Uninstall complete") : reports->summary.text();
}

ProgramRunner::Result flatpak(const QStringList &arguments)
{
    return run(QStringLiteral("flatpak"), arguments);
}

} // namespace

// Tiny packages with desktop entries, installed with dpkg, listed and removed through
// PackageKit: only where the test runs as root and PackageKit answers on a system bus. The
// probe has two entries and another package depends on it: uninstalling the probe alone
// removes nothing and says which package would have gone too; uninstalling both removes the
// probe once for its two entries.
TEST(UninstallRoundTrip, DebianPackagesThroughPackageKit)
{
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "needs root, dpkg-deb and dbus-daemon";
    if (installed(probe) || installed(dependent))
        GTEST_SKIP() << "the probe packages are installed already";
    UninstallFixture f;
    const auto build = [&](const QString &name, const std::string &fields, const std::vector<std::string> &entries) {
        const std::string folder = "deb-" + name.toStdString();
        f.tree.file(folder + "/DEBIAN/control",
                    "Package: " + name.toStdString()
                        + "\nVersion: 1.0\nArchitecture: all\nMaintainer: Pumicor tests <tests@example.invalid>\n"
                          "Priority: optional\nDescription: a package for a test\n"
                        + fields);
        for (const std::string &entry : entries)
            f.tree.file(folder + "/usr/share/applications/" + entry + ".desktop",
                        "[Desktop Entry]\nType=Application\nName=" + entry + "\nExec=true\n");
        const QString deb = QString::fromStdString(f.tree.path(folder + ".deb"));
        EXPECT_TRUE(run(QStringLiteral("dpkg-deb"),
                        {QStringLiteral("--build"), QString::fromStdString(f.tree.path(folder)), deb})
                        .ok());
        return deb;
    };
    const QString probeDeb = build(probe, "", {probe.toStdString(), probe.toStdString() + "-settings"});
    const QString dependentDeb = build(dependent, "Depends: " + probe.toStdString() + "\n", {dependent.toStdString()});
    // Whatever happens below, the machine is left without the probes.
    struct Leftover {
        ~Leftover()
        {
            for (const QString &package : {dependent, probe})
                if (installed(package))
                    run(QStringLiteral("dpkg"), {QStringLiteral("-r"), QStringLiteral("--"), package});
        }
    } leftover;
    // The package database may be locked a while by a PackageKit that is going away; another
    // package's trigger may fail (the desktop database): only the probes being installed matters.
    QByteArray said;
    const bool done = QTest::qWaitFor(
        [&] {
            said =
                run(QStringLiteral("dpkg"), {QStringLiteral("-i"), QStringLiteral("--"), probeDeb, dependentDeb}).out;
            return installed(probe) && installed(dependent);
        },
        60000);
    ASSERT_TRUE(done) << said.toStdString();
    // PackageKit is asked only now: once started it may hold the package database's lock a while.
    SystemBus bus;
    const std::shared_ptr<PackageKitBus> packageKit = PackageKitBus::system();
    const PackageKitBus::Answer reachable =
        packageKit->transaction(QStringLiteral("Resolve"), {QVariant::fromValue(PackageKitBus::filterInstalled),
                                                            QStringList{QStringLiteral("dpkg")}});
    if (!reachable.busError.isEmpty())
        GTEST_SKIP() << "PackageKit does not answer on the system bus: " << reachable.busError.toStdString();
    UninstallerDeps context = f.context;
    context.dpkgRoot = "/";
    context.dataDirs = {"/usr/share/"};
    context.packageKit = packageKit;
    std::map<QString, AppItem> listed;
    NameClaims claims;
    DesktopApplications::list(context, platform::PackageDatabase::read("/", *context.catalog), claims,
                              [&](AppItem item) { listed[item->bundleID] = item; });
    const QString settings = probe + QStringLiteral("-settings");
    for (const QString &id : {probe, settings, dependent}) {
        ASSERT_TRUE(listed.count(id)) << "the installed package's application is listed: " << id.toStdString();
        EXPECT_EQ(listed[id]->source, UninstallItem::Source::Package);
    }
    EXPECT_EQ(listed[settings]->sourceName, probe);

    const std::optional<QString> refused = uninstall(context, {{listed[probe]}, {listed[settings]}}, 120000);
    ASSERT_TRUE(refused.has_value()) << "the removal did not end in time";
    EXPECT_TRUE(refused->contains(QStringLiteral("would also remove %1; nothing was removed").arg(dependent)))
        << refused->toStdString();
    EXPECT_TRUE(installed(probe) && installed(dependent)) << "dpkg knows both still";

    const std::optional<QString> removed =
        uninstall(context, {{listed[probe]}, {listed[settings]}, {listed[dependent]}}, 120000);
    ASSERT_TRUE(removed.has_value()) << "the removal did not end in time";
    EXPECT_EQ(*removed, "Uninstall complete");
    EXPECT_FALSE(installed(probe) || installed(dependent)) << "dpkg says one is still installed";
}

// A tiny runtime and an application using it, built offline into a local repository, installed
// into a temporary home's user installation, listed and uninstalled by the Uninstaller: only
// where flatpak is installed.
TEST(UninstallRoundTrip, AFlatpakOfTheUsersInstallation)
{
    if (QStandardPaths::findExecutable(QStringLiteral("flatpak")).isEmpty())
        GTEST_SKIP() << "needs flatpak";
    UninstallFixture f;
    const TemporaryHome temporaryHome(f);
    const ProgramRunner::Result arch = flatpak({QStringLiteral("--default-arch")});
    ASSERT_TRUE(arch.ok()) << arch.out.toStdString();
    const std::string runtime = "org.pumicor.Probe.Platform/" + arch.out.trimmed().toStdString() + "/1";
    const QString appId = QStringLiteral("org.pumicor.Probe");
    const QString repo = QString::fromStdString(f.tree.path("repo"));

    // A runtime needs no more than its metadata and an empty /usr.
    f.tree.folder("runtime/usr");
    f.tree.folder("runtime/files");
    f.tree.file("runtime/metadata",
                "[Runtime]\nname=org.pumicor.Probe.Platform\nruntime=" + runtime + "\nsdk=" + runtime + "\n");
    ProgramRunner::Result step = flatpak({QStringLiteral("build-export"), QStringLiteral("--runtime"), repo,
                                          QString::fromStdString(f.tree.path("runtime")), QStringLiteral("1")});
    ASSERT_TRUE(step.ok()) << step.out.toStdString();
    f.tree.file("app/metadata",
                "[Application]\nname=" + appId.toStdString() + "\nruntime=" + runtime + "\nsdk=" + runtime + "\n");
    f.tree.file("app/files/share/applications/" + appId.toStdString() + ".desktop",
                "[Desktop Entry]\nType=Application\nName=Flatpak Probe\nExec=probe\n");
    ASSERT_EQ(::chmod(f.tree.file("app/files/bin/probe", "#!/bin/sh\n").c_str(), 0755), 0);
    const QString app = QString::fromStdString(f.tree.path("app"));
    step = flatpak({QStringLiteral("build-finish"), QStringLiteral("--command=probe"), app});
    ASSERT_TRUE(step.ok()) << step.out.toStdString();
    step = flatpak({QStringLiteral("build-export"), repo, app, QStringLiteral("1")});
    ASSERT_TRUE(step.ok()) << step.out.toStdString();
    step = flatpak({QStringLiteral("--user"), QStringLiteral("remote-add"), QStringLiteral("--no-gpg-verify"),
                    QStringLiteral("--"), QStringLiteral("pumicor-probe"), repo});
    ASSERT_TRUE(step.ok()) << step.out.toStdString();
    step = flatpak({QStringLiteral("--user"), QStringLiteral("install"), QStringLiteral("-y"),
                    QStringLiteral("--noninteractive"), QStringLiteral("--"), QStringLiteral("pumicor-probe"), appId});
    if (!step.ok())
        GTEST_SKIP() << "flatpak cannot install here: " << step.out.toStdString();
    const auto listedByFlatpak = [&] {
        const ProgramRunner::Result list = flatpak({QStringLiteral("list"), QStringLiteral("--user"),
                                                    QStringLiteral("--app"), QStringLiteral("--columns=application")});
        EXPECT_TRUE(list.ok()) << list.out.toStdString();
        return list.out.split('\n').contains(appId.toUtf8());
    };
    ASSERT_TRUE(listedByFlatpak());

    // The fixture's data folders hold the user installation's exports.
    UninstallerDeps context = f.context;
    context.flatpakProgram = QStringLiteral("flatpak");
    AppItem listed;
    NameClaims claims;
    DesktopApplications::list(context, platform::PackageDatabase::read(context.dpkgRoot, *context.catalog), claims,
                              [&](AppItem item) {
                                  if (item->bundleID == appId)
                                      listed = item;
                              });
    ASSERT_TRUE(listed) << "the installed Flatpak's application is listed";
    EXPECT_EQ(listed->source, UninstallItem::Source::Flatpak);
    EXPECT_EQ(listed->sourceName, appId);
    EXPECT_TRUE(listed->flatpakUser);
    EXPECT_EQ(listed->flatpakRef,
              QStringLiteral("app/%1/%2").arg(appId, QString::fromStdString(runtime).section('/', 1)));

    const std::optional<QString> removed = uninstall(context, {{listed}}, 50000);
    ASSERT_TRUE(removed.has_value()) << "the removal did not end in time";
    EXPECT_EQ(*removed, "Uninstall complete");
    EXPECT_FALSE(listedByFlatpak()) << "flatpak still lists it";
}
