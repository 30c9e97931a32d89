/*
 * Holds test doubles for the platform services, plus two scopes that install them. The recorders
 * keep each call under a mutex and hand back copies, so a test can read them while other threads
 * still call in. TestDefaults points home, the XDG folders and every outward service at a
 * temporary folder and at doubles. ServicesScope swaps in fresh doubles for one test and restores
 * the whole services record afterwards.
 */
#include "support/Doubles.h"

#include "support/FakeFolders.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <QDialog>

void RecordingLog::write(const QString &line)
{
    std::lock_guard lock(mutex_);
    lines_.append(line);
}

void RecordingLog::debug(const QString &line)
{
    std::lock_guard lock(mutex_);
    debugLines_.append(line);
}

QStringList RecordingLog::lines() const
{
    std::lock_guard lock(mutex_);
    // The copy is taken under the lock, so the caller can read it while others keep writing.
    return lines_;
}

QStringList RecordingLog::debugLines() const
{
    std::lock_guard lock(mutex_);
    return debugLines_;
}

int ScriptedModalRunner::exec(QDialog *dialog)
{
    ++execCount;
    dialog->show();
    // With no responder, the dialog counts as rejected.
    const int result = responder ? responder(dialog) : QDialog::Rejected;
    // If the responder left the dialog open, it is closed with the result, so no dialog stays
    // shown once exec returns. The value returned is always the responder's, even if the responder
    // closed the dialog with another result.
    if (dialog->isVisible())
        dialog->done(result);
    return result;
}

void ScriptedModalRunner::open(QDialog *dialog)
{
    ++openCount;
    dialog->show();
    // Without a responder the dialog is only shown and stays open.
    if (responder) {
        const int result = responder(dialog);
        if (dialog->isVisible())
            dialog->done(result);
    }
}

bool RecordingWorkspace::openUrl(const QUrl &url)
{
    std::lock_guard lock(mutex_);
    urls_.append(url);
    return answer;
}

bool RecordingWorkspace::openPath(const std::string &path)
{
    std::lock_guard lock(mutex_);
    paths_.push_back(path);
    return answer;
}

bool RecordingWorkspace::revealInFileManager(const std::vector<std::string> &paths)
{
    std::lock_guard lock(mutex_);
    revealed_.push_back(paths);
    return answer;
}

bool RecordingWorkspace::openSystemSettings()
{
    std::lock_guard lock(mutex_);
    ++settings_;
    return answer;
}

QList<QUrl> RecordingWorkspace::urls() const
{
    std::lock_guard lock(mutex_);
    return urls_;
}

std::vector<std::string> RecordingWorkspace::openedPaths() const
{
    std::lock_guard lock(mutex_);
    return paths_;
}

std::vector<std::vector<std::string>> RecordingWorkspace::revealed() const
{
    std::lock_guard lock(mutex_);
    return revealed_;
}

int RecordingWorkspace::settingsOpened() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

long FixedSystemVersion::query(Numbers &out)
{
    if (error == 0)
        out = numbers;
    // On error, `out` is left as the caller passed it.
    return error;
}

void FakeElevation::start(QProcess &process, const QString &program)
{
    ++prompts;
    // A set helper replaces whatever program was asked for.
    const QString chosen = helper.isEmpty() ? program : helper;
    // Refusal wins over a descriptor limit. The `false` command exits with a non-zero status and
    // prints nothing.
    if (refuse)
        process.start(QStringLiteral("false"), {}); // ends without a word, as a refused prompt does
    else if (descriptorLimit)
        process.start(QStringLiteral("prlimit"), {QStringLiteral("--nofile=%1").arg(descriptorLimit), "--", chosen});
    else
        process.start(chosen, {});
}

QVariant MemoryUserDefaults::read(const QString &key) const
{
    std::lock_guard lock(mutex_);
    // A key that was never written gives an invalid QVariant.
    return values_.value(key);
}

bool MemoryUserDefaults::write(const QString &key, const QVariant &value)
{
    std::lock_guard lock(mutex_);
    values_.insert(key, value);
    return true;
}

QVariantMap MemorySettingsList::readAll() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

bool MemorySettingsList::write(const QString &key, const QVariant &value)
{
    std::lock_guard lock(mutex_);
    values_.insert(key, value);
    return true;
}

TestDefaults::TestDefaults()
{
    // Every root lies under this temporary folder, in the file system's name encoding.
    const std::string root = QFile::encodeName(dir_.path()).toStdString();
    platform::StandardFolders::Roots roots;
    roots.userName = "u";
    // Only the uid is real; it is taken from the process.
    roots.uid = getuid();
    roots.home = root + "/home/u";
    roots.cacheHome = roots.home + "/.cache";
    roots.dataHome = roots.home + "/.local/share";
    roots.dataDirs = {root + "/system/usr/share"};
    roots.configHome = roots.home + "/.config";
    roots.stateHome = roots.home + "/.local/state";
    roots.configDirs = {root + "/system/etc/xdg"};
    roots.downloadDir = roots.home + "/Downloads";
    roots.systemRoot = root + "/system";
    roots.externalVolumeRoots = {root + "/media/u"};
    // Only the home folder is created here; the other roots are not made by this constructor.
    QDir().mkpath(home());
    // Qt's own lookups (QDir::homePath, QStandardPaths) land in the fixture too.
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(roots.configHome));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(roots.cacheHome));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(roots.dataHome));
    // Only the first entry of each list is exported, and the lists set above each hold exactly one
    // entry.
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(roots.dataDirs.front()));
    qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString(roots.configDirs.front()));

    platform::Services &s = platform::services();
    s.log = log();
    s.folders = std::make_shared<platform::StandardFolders>(roots);
    auto mounts = std::make_shared<FakeMountTable>();
    mounts->add("/");
    s.mounts = mounts;
    s.configDir = std::make_shared<TempConfigDir>();
    s.modal = std::make_shared<ScriptedModalRunner>();
    s.workspace = std::make_shared<RecordingWorkspace>();
    auto elevation = std::make_shared<FakeElevation>();
    // Elevation starts out refused, so nothing runs with the administrator right unless a test
    // changes this.
    elevation->refuse = true;
    s.elevation = elevation;
}

std::shared_ptr<RecordingLog> TestDefaults::log()
{
    // One recorder serves the whole process. It is created on the first call and shared by every
    // TestDefaults.
    static const auto lines = std::make_shared<RecordingLog>();
    return lines;
}

ServicesScope::ServicesScope()
    : log(std::make_shared<RecordingLog>()),
      modal(std::make_shared<ScriptedModalRunner>()),
      workspace(std::make_shared<RecordingWorkspace>()),
      systemVersion(std::make_shared<FixedSystemVersion>()),
      elevation(std::make_shared<FakeElevation>()),
      configDir(std::make_shared<TempConfigDir>()),
      saved_(platform::services())
{
    // saved_ is built in the initializer list, so it holds the services as they were before this
    // body replaces any of them.
    elevation->refuse = true;
    platform::Services &s = platform::services();
    s.log = log;
    s.modal = modal;
    s.workspace = workspace;
    s.systemVersion = systemVersion;
    s.elevation = elevation;
    s.configDir = configDir;
}

ServicesScope::~ServicesScope()
{
    // The whole record is put back, so any service changed inside the scope reverts, not only the
    // ones installed here.
    platform::services() = saved_;
}
