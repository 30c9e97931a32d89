#include "disks/FirstAidRun.h"

#include "disks/DiskUtilRunner.h"
#include "platform/Run.h"

#include <QPointer>

FirstAidRun::FirstAidRun(QObject *parent) : QObject(parent) {}

FirstAidRun::~FirstAidRun()
{
    // The worker ends the utility and drops what it would still report; nobody waits here.
    stop();
}

bool FirstAidRun::start(const QStringList &arguments)
{
    const QString program = DiskUtilRunner::program();
    if (program.isEmpty() || isRunning())
        return false;
    chunkCount_ = 0;
    errors_.clear();
    running_ = true;
    const QPointer<FirstAidRun> self(this);
    // A stopped check still tells what it printed and how it ended.
    platform::Run::thread(runs_.start(), [self, runs = &runs_, program, arguments](platform::Run &run) {
        platform::ProgramRunner::Options options;
        options.limit = DiskUtilRunner::checkLimit;
        // A group of its own, so that stopping reaches the checker the utility started too.
        options.ownGroup = true;
        options.stop = &run.stopFlag();
        options.output = [self, runs, &run](const QByteArray &data, bool error) {
            runs->deliverEvenIfStopped(run, self, [self, data, error] { self->readCompleted(data, error); });
        };
        const platform::ProgramRunner::Result result = platform::ProgramRunner::run(program, arguments, options);
        runs->deliverEvenIfStopped(run, self, [self, result] { self->onToolEnded(result); });
    });
    return true;
}

void FirstAidRun::stop()
{
    runs_.stop();
}

void FirstAidRun::readCompleted(const QByteArray &data, bool error)
{
    if (error) {
        errors_ += data;
        return;
    }
    ++chunkCount_;
    emit output(QString::fromUtf8(data), chunkCount_);
}

void FirstAidRun::onToolEnded(const platform::ProgramRunner::Result &result)
{
    running_ = false;
    if (!result.started) {
        emit finished(false, tr("The disk utility could not be started."));
        return;
    }
    ++chunkCount_; // the final, empty read
    QString failure;
    if (result.timedOut)
        failure = tr("First Aid did not finish in time and was stopped.");
    else if (result.stopped)
        failure = tr("First Aid was stopped.");
    else if (result.exitCode == needsUnmountStatus && !result.ok()) {
        emit needsUnmount(); // the utility's last line has said why
    } else if (!result.ok()) {
        const QList<QByteArray> lines = errors_.trimmed().split('\n');
        failure = lines.back().isEmpty() ? tr("First Aid ended with status %1.").arg(result.exitCode)
                                         : QString::fromUtf8(lines.back());
    }
    emit finished(result.ok(), failure);
}
