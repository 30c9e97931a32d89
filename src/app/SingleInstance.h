#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

// One Pumicor per user: a second launch asks the running one, over a socket in the user's
// private runtime folder, to toggle its main window, and then ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &socketPath = defaultSocketPath(), QObject *parent = nullptr);

    static QString defaultSocketPath();

    // true when a running Pumicor took the request.
    bool askRunningToToggle(int timeoutMs = 2000);
    // Starts answering later launches; a socket left by a crashed run is replaced.
    bool listen();

signals:
    void toggleRequested();

private:
    void readRequest(QLocalSocket *socket);

    QString socketPath_;
    QLocalServer server_;
};
