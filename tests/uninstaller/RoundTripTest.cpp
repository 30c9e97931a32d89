#include "UninstallFixture.h"

#include "platform/ProgramRunner.h"
#include "uninstaller/DesktopApplications.h"
#include "uninstaller/PackageDatabase.h"
#include "uninstaller/UninstallRemover.h"

#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

using platform::ProgramRunner;

const QString probe = QStringLiteral("pumicor-roundtrip-probe");

ProgramRunner::Result run(const QString &program, const QStringList &arguments)
{
    ProgramRunner::Options options;
    options.limit = std::chrono::minutes(2);
    options.errors = ProgramRunner::Errors::Merged;
    // dpkg looks for ldconfig and its friends in the administrator's folders.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), environment.value(QStringLiteral("PATH")) + QStringLiteral(":/usr/sbin:/sbin"));
    options.environment = environment;
    return ProgramRunner::run(program, arguments, options);
}

bool installed(const QString &package)
{
    const ProgramRunner::Result status = run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("--"), package});
    return status.ok() && status.out.contains("install ok installed");
}

// The machine's system bus, started for the test when there is none; stopped again after.
class SystemBus {
public:
    SystemBus()
    {
        if (access("/run/dbus/system_bus_socket", F_OK) == 0)
            return;
        const ProgramRunner::Result started = run(QStringLiteral("dbus-daemon"),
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

} // namespace

// A tiny package with a desktop entry, installed with dpkg, listed, removed through PackageKit:
// only where the test runs as root and PackageKit answers on a system bus.
TEST(UninstallRoundTrip, ADebianPackageThroughPackageKit)
{
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "needs root, dpkg-deb and dbus-daemon";
    if (installed(probe))
        GTEST_SKIP() << "the probe package is installed already";
    UninstallFixture f;
    f.tree.file("deb/DEBIAN/control", "Package: " + probe.toStdString()
                                          + "\nVersion: 1.0\nArchitecture: all\nMaintainer: Pumicor tests <tests@example.invalid>\n"
                                            "Priority: optional\nDescription: a package for a test\n");
    f.tree.file("deb/usr/share/applications/" + probe.toStdString() + ".desktop",
                "[Desktop Entry]\nType=Application\nName=Round Trip Probe\nExec=true\n");
    const QString deb = QString::fromStdString(f.tree.path("probe.deb"));
    ASSERT_TRUE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--build"), QString::fromStdString(f.tree.path("deb")), deb}).ok());
    // Whatever happens below, the machine is left without the probe.
    struct Leftover {
        ~Leftover()
        {
            if (installed(probe))
                run(QStringLiteral("dpkg"), {QStringLiteral("-r"), QStringLiteral("--"), probe});
        }
    } leftover;
    // The package database may be locked a while by a PackageKit that is going away; another
    // package's trigger may fail (the desktop database): only the probe being installed matters.
    QByteArray said;
    const bool done = QTest::qWaitFor([&] {
        said = run(QStringLiteral("dpkg"), {QStringLiteral("-i"), QStringLiteral("--"), deb}).out;
        return installed(probe);
    }, 60000);
    ASSERT_TRUE(done) << said.toStdString();
    // PackageKit is asked only now: once started it may hold the package database's lock a while.
    SystemBus bus;
    const std::shared_ptr<PackageKitBus> packageKit = PackageKitBus::system();
    const PackageKitBus::Answer reachable = packageKit->transaction(
        QStringLiteral("Resolve"), {QVariant::fromValue(PackageKitBus::filterInstalled), QStringList{QStringLiteral("dpkg")}});
    if (!reachable.busError.isEmpty())
        GTEST_SKIP() << "PackageKit does not answer on the system bus: " << reachable.busError.toStdString();
    UninstallerContext context = f.context;
    context.dpkgRoot = "/";
    context.dataDirs = {"/usr/share/"};
    context.packageKit = packageKit;
    AppItem listed;
    DesktopApplications::list(context, PackageDatabase::read("/"), [&](AppItem item) {
        if (item->bundleID == probe)
            listed = item;
    });
    ASSERT_TRUE(listed) << "the installed package's application is listed";
    EXPECT_EQ(listed->source, UninstallItem::Source::Package);
    EXPECT_EQ(listed->sourceName, probe);

    // On the global queue, as the page runs it.
    struct Reports : UninstallRemoverDelegate {
        std::atomic<bool> ended{false};
        std::atomic<bool> removed{false};
        void deleteRelatedFile(const AppItem &, bool) override { removed = true; }
        void removalEnded(bool) override { ended = true; }
    };
    auto reports = std::make_shared<Reports>();
    auto remover = std::make_shared<UninstallRemover>(&UninstallRemover::removeWithOwnRights, context);
    remover->setDelegate(reports);
    remover->executeDelete({{listed}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports->ended.load(); }, 120000));
    EXPECT_TRUE(reports->removed);
    EXPECT_FALSE(installed(probe)) << "dpkg says it is still installed";
}
