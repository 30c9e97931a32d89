/*
 * Runs the disk utility as a child process in a process group of its own, emitting standard output
 * as it arrives and reporting once when the utility ends. start resets the counters and the
 * collected standard error, wires the process signals and arms a one-shot deadline. readCompleted
 * counts and forwards each non-empty stdout read. QVTerminated judges the result from the exit
 * status, stopped_ and timedOut_. stop sends SIGTERM to the whole group and follows with SIGKILL
 * after 5 seconds if the same process is still current; the deadline calls stop after setting
 * timedOut_.
 */
#include "DiskManager/FirstAidRun.h"

#include "DiskManager/DiskUtilRunner.h"

#include <QProcess>
#include <QTimer>

#include <csignal>
#include <unistd.h>

FirstAidRun::FirstAidRun(QObject *parent) : QObject(parent), deadline_(new QTimer(this))
{
    // Single-shot, so a run hits the limit at most once; start re-arms it.
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] {
        // Set before stop so QVTerminated reports the timeout rather than a plain stop.
        timedOut_ = true;
        stop();
    });
}

FirstAidRun::~FirstAidRun()
{
    if (isRunning()) {
        stop();
        // Waits at most 2 seconds; a utility still alive after that is not waited for further.
        task_->waitForFinished(2000);
    }
}

bool FirstAidRun::isRunning() const
{
    return task_ && task_->state() != QProcess::NotRunning;
}

bool FirstAidRun::start(const QStringList &arguments)
{
    const QString program = DiskUtilRunner::program();
    // Refuses a second start while a run is live, so task_ and the counters belong to one run at a
    // time.
    if (program.isEmpty() || isRunning())
        return false;
    cout_ = 0;
    stopped_ = timedOut_ = false;
    errors_.clear();
    auto *task = new QProcess(this);
    task_ = task;
    // A group of its own, so that stopping reaches the checker the utility started too.
    task->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(task, &QProcess::readyReadStandardOutput, this, &FirstAidRun::readCompleted);
    connect(task, &QProcess::readyReadStandardError, this, [this, task] { errors_ += task->readAllStandardError(); });
    connect(task, &QProcess::finished, this, &FirstAidRun::QVTerminated);
    // A process that fails to start never emits finished, so the deadline, the cleanup and the
    // report happen here.
    connect(task, &QProcess::errorOccurred, this, [this, task](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            deadline_->stop();
            task->deleteLater();
            emit finished(false, tr("The disk utility could not be started."));
        }
    });
    task->start(program, arguments);
    deadline_->start(int(DiskUtilRunner::checkLimit.count()));
    return true;
}

void FirstAidRun::stop()
{
    if (!isRunning())
        return;
    stopped_ = true;
    signalGroup(SIGTERM);
    // The guard keeps the delayed SIGKILL from reaching a process started later, or a deleted one.
    QPointer<QProcess> task = task_;
    QTimer::singleShot(5000, this, [this, task] {
        if (task && task == task_)
            signalGroup(SIGKILL);
    });
}

void FirstAidRun::signalGroup(int signal)
{
    if (!isRunning())
        return;
    // Never 0: that would be our own group.
    const qint64 pid = task_->processId();
    // processId is 0 once the child is gone; kill with -0 would signal this program's own group.
    if (pid > 0)
        ::kill(-pid_t(pid), signal);
    // Before the child has made its group, only the process itself can be reached.
    signal == SIGKILL ? task_->kill() : task_->terminate();
}

void FirstAidRun::readCompleted()
{
    const QByteArray data = task_->readAllStandardOutput();
    if (data.isEmpty())
        return;
    ++cout_;
    emit output(QString::fromUtf8(data), cout_);
}

void FirstAidRun::QVTerminated()
{
    deadline_->stop();
    // Stdout still buffered is read first, so output arrives before finished.
    QProcess *task = task_;
    readCompleted();
    ++cout_; // the final, empty read
    // A stopped run is never ok, even when the utility exits 0.
    const bool ok = !stopped_ && task->exitStatus() == QProcess::NormalExit && task->exitCode() == 0;
    QString failure;
    if (timedOut_)
        failure = tr("First Aid did not finish in time and was stopped.");
    else if (stopped_)
        failure = tr("First Aid was stopped.");
    else if (!ok) {
        // Only the last line of standard error is shown; when nothing was written, the empty split
        // leaves one empty line, so the exit-status message is used.
        const QList<QByteArray> lines = errors_.trimmed().split('\n');
        failure = lines.back().isEmpty() ? tr("First Aid ended with status %1.").arg(task->exitCode())
                                         : QString::fromUtf8(lines.back());
    }
    task->deleteLater();
    emit finished(ok, failure);
}
