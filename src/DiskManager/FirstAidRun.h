#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QProcess;
class QTimer;

// One verify or repair run of the disk utility, read as it prints. Every read of the output
// counts as a chunk (the final empty read too); the run is over when the utility has ended.
// Stopping ends the utility and everything it started.
class FirstAidRun : public QObject {
    Q_OBJECT
public:
    explicit FirstAidRun(QObject *parent = nullptr);
    ~FirstAidRun() override;

    // Starts the utility with `arguments`; false when it cannot be started.
    bool start(const QStringList &arguments);
    void stop();
    bool isRunning() const;
    int chunks() const { return cout_; }

signals:
    // A piece of output, as read, and the number of reads so far.
    void output(const QString &text, int chunks);
    // The utility has ended: `ok` when it said all is well; otherwise `failure` says why.
    void finished(bool ok, const QString &failure);

private:
    void signalGroup(int signal);
    void readCompleted();
    void QVTerminated();

    QPointer<QProcess> task_;
    QTimer *deadline_;
    int cout_ = 0;
    bool stopped_ = false;
    bool timedOut_ = false;
    QByteArray errors_;
};
