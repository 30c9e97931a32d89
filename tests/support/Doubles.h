#pragma once

#include "platform/Bundle.h"
#include "platform/Compositor.h"
#include "platform/ConfigDir.h"
#include "platform/Elevation.h"
#include "platform/Log.h"
#include "platform/ModalRunner.h"
#include "platform/Services.h"
#include "platform/SettingsList.h"
#include "platform/SystemVersion.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QProcess>
#include <QVariantMap>

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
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

// Counts the requests for the administrator right; starts the program (or a fake helper
// instead) directly, or refuses as a dismissed prompt does.
class FakeElevation : public platform::Elevation {
public:
    std::atomic<int> prompts{0};
    std::atomic<bool> refuse{false};
    bool administrator = false;
    QString helper;          // run instead of the real helper when set
    int descriptorLimit = 0; // the helper runs under this descriptor limit when set

    void start(QProcess &process, const QString &program) override;
    bool isAdministrator() const override { return administrator; }
};

// A bundle in folders the test chooses.
class FixedBundle : public platform::Bundle {
public:
    FixedBundle(QString resources, QString tools) : resources_(std::move(resources)), tools_(std::move(tools)) {}
    QString resources() const override { return resources_; }
    QString tools() const override { return tools_; }

private:
    QString resources_;
    QString tools_;
};

// A config folder of its own, removed with it.
class TempConfigDir : public platform::ConfigDir {
public:
    QString folder() const override { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Answers what the test sets.
class FixedCompositor : public platform::Compositor {
public:
    explicit FixedCompositor(bool running) : running_(running) {}
    bool running() const override { return running_; }

private:
    bool running_;
};

// Defaults kept in memory.
class MemoryUserDefaults : public platform::UserDefaults {
public:
    QVariant read(const QString &key) const override;
    bool write(const QString &key, const QVariant &value) override;

private:
    mutable std::mutex mutex_;
    QVariantMap values_;
};

// A settings list kept in memory.
class MemorySettingsList : public platform::SettingsList {
public:
    explicit MemorySettingsList(QVariantMap values = {}) : values_(std::move(values)) {}
    QVariantMap readAll() const override;
    bool write(const QString &key, const QVariant &value) override;

private:
    mutable std::mutex mutex_;
    QVariantMap values_;
};

// The services every test starts from (TestMain installs them): the real bundle of the build
// tree, and for everything that could reach the machine a double or a temporary fixture:
// home, config folder, standard folders and mounts lie in a temporary folder, dialogs never
// block, the desktop is never asked, the administrator right is always refused, log lines
// are only recorded.
class TestDefaults {
public:
    TestDefaults();
    QString home() const { return dir_.path() + "/home/u"; }

    // Where every line goes that a test logs outside a ServicesScope: never the system log.
    static std::shared_ptr<RecordingLog> log();

private:
    QTemporaryDir dir_;
};

// Installs fresh doubles (log, modal runner, workspace, system version 13.0, elevation), a
// config folder of its own, and puts the services as they were back when it goes out of scope.
class ServicesScope {
public:
    ServicesScope();
    ~ServicesScope();

    std::shared_ptr<RecordingLog> log;
    std::shared_ptr<ScriptedModalRunner> modal;
    std::shared_ptr<RecordingWorkspace> workspace;
    std::shared_ptr<FixedSystemVersion> systemVersion;
    std::shared_ptr<FakeElevation> elevation;
    std::shared_ptr<TempConfigDir> configDir;

private:
    platform::Services saved_;
};
