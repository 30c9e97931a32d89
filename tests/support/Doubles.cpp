#include "support/Doubles.h"

#include "support/FakeFolders.h"

#include "platform/ConfigDir.h"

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
    const int result = responder ? responder(dialog) : QDialog::Rejected;
    if (dialog->isVisible())
        dialog->done(result);
    return result;
}

void ScriptedModalRunner::open(QDialog *dialog)
{
    ++openCount;
    dialog->show();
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
    return error;
}

ServicesScope::ServicesScope()
    : log(std::make_shared<RecordingLog>()),
      modal(std::make_shared<ScriptedModalRunner>()),
      workspace(std::make_shared<RecordingWorkspace>()),
      systemVersion(std::make_shared<FixedSystemVersion>())
{
    platform::services().log = log;
    platform::services().modal = modal;
    platform::services().workspace = workspace;
    platform::services().systemVersion = systemVersion;
    // No mounts unless the test adds them: walks never read the machine's mount table.
    platform::services().mounts = std::make_shared<FakeMountTable>();
    platform::ConfigDir::setPath(configDir.path());
}

ServicesScope::~ServicesScope()
{
    platform::ConfigDir::setPath({});
    platform::resetServices();
}
