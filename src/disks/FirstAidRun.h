#pragma once

#include "platform/ProgramRunner.h"
#include "platform/Run.h"

#include <QObject>
#include <QStringList>

// One verify or repair run of the disk utility, read as it prints. Every read of the output
// counts as a chunk (the final empty read too); the run is over when the utility has ended.
// Stopping ends the utility and everything it started. The utility is waited for on a
// worker; a run still going when the application quits is stopped with the others.
class FirstAidRun : public QObject {
    Q_OBJECT
public:
    // The utility's exit status for a mounted volume it can check only unmounted.
    static constexpr int needsUnmountStatus = 5;

    explicit FirstAidRun(QObject *parent = nullptr);
    ~FirstAidRun() override;

    // Starts the utility with `arguments`; false when it cannot be started.
    bool start(const QStringList &arguments);
    void stop();
    bool isRunning() const { return running_; }
    int chunks() const { return chunkCount_; }

signals:
    // A piece of output, as read, and the number of reads so far.
    void output(const QString &text, int chunks);
    // The utility has ended: `ok` when it said all is well; otherwise `failure` says why.
    void finished(bool ok, const QString &failure);
    // Sent just before `finished`: the volume is mounted and can be verified only unmounted.
    void needsUnmount();

private:
    void readCompleted(const QByteArray &data, bool error);
    void onToolEnded(const platform::ProgramRunner::Result &result);

    platform::RunSlot runs_;
    bool running_ = false;
    int chunkCount_ = 0;
    QByteArray errors_;
};
