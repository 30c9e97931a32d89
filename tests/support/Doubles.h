#pragma once

#include "platform/Log.h"
#include "platform/ModalRunner.h"
#include "platform/Services.h"
#include "platform/SystemVersion.h"
#include "platform/Workspace.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <mutex>

// Keeps every log line, for tests that check what was logged.
class RecordingLog : public platform::Log {
public:
    void write(const QString &line) override;
    void debug(const QString &line) override;
    QStringList lines() const;
    QStringList debugLines() const;

private:
    mutable std::mutex mutex_;
    QStringList lines_;
    QStringList debugLines_;
};

// Answers every dialog at once with what the test's responder does to it (press a button,
// say), and counts the dialogs.
class ScriptedModalRunner : public platform::ModalRunner {
public:
    // The responder gets the dialog after it is shown and returns the dialog's result.
    std::function<int(QDialog *)> responder;
    int execCount = 0;
    int openCount = 0;

    int exec(QDialog *dialog) override;
    void open(QDialog *dialog) override;
};

// Keeps every request to the desktop and answers each with `answer`.
class RecordingWorkspace : public platform::Workspace {
public:
    bool answer = true;

    bool openUrl(const QUrl &url) override;
    bool openPath(const std::string &path) override;
    bool revealInFileManager(const std::vector<std::string> &paths) override;
    bool openSystemSettings() override;

    QList<QUrl> urls() const;
    std::vector<std::string> openedPaths() const;
    std::vector<std::vector<std::string>> revealed() const;
    int settingsOpened() const;

private:
    mutable std::mutex mutex_;
    QList<QUrl> urls_;
    std::vector<std::string> paths_;
    std::vector<std::vector<std::string>> revealed_;
    int settings_ = 0;
};

// Answers the version a test sets, or fails with `error` when it is not 0.
class FixedSystemVersion : public platform::SystemVersion {
public:
    Numbers numbers{13, 0, 0};
    long error = 0;

    long query(Numbers &out) override;
};

// Installs fresh doubles (log, modal runner, workspace, system version 13.0), points the
// config folder at a temporary one, and puts everything back when it goes out of scope.
class ServicesScope {
public:
    ServicesScope();
    ~ServicesScope();

    std::shared_ptr<RecordingLog> log;
    std::shared_ptr<ScriptedModalRunner> modal;
    std::shared_ptr<RecordingWorkspace> workspace;
    std::shared_ptr<FixedSystemVersion> systemVersion;
    QTemporaryDir configDir;
};
