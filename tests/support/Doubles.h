#pragma once

#include "platform/Log.h"
#include "platform/ModalRunner.h"
#include "platform/Services.h"

#include <QStringList>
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

// Installs fresh doubles for the log and the modal runner and puts the real services back
// when it goes out of scope.
class ServicesScope {
public:
    ServicesScope();
    ~ServicesScope();

    std::shared_ptr<RecordingLog> log;
    std::shared_ptr<ScriptedModalRunner> modal;
};
