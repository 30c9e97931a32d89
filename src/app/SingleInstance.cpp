/*
 * Makes one running instance answer the next over a local socket. askRunningToToggle connects to
 * the socket path as a client and writes the one-line request. listen makes this instance the
 * server, and readRequest emits toggleRequested for each connection whose line is exactly that
 * request.
 */
#include "app/SingleInstance.h"

#include <QLocalSocket>
#include <QStandardPaths>

namespace {

const QByteArray toggleRequest = "toggle\n";

} // namespace

SingleInstance::SingleInstance(const QString &socketPath, QObject *parent) : QObject(parent), socketPath_(socketPath)
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        // Drains every pending connection; each socket deletes itself once its peer disconnects.
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    });
}

QString SingleInstance::defaultSocketPath()
{
    // The runtime folder is the user's own (mode 0700), so no other user can ask.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/pumicor.socket";
}

bool SingleInstance::askRunningToToggle(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // No server answered within the timeout, so nothing is sent.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(toggleRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::listen()
{
    if (server_.listen(socketPath_))
        return true;
    // The first listen fails when a socket file already sits at the path; that file is removed and
    // listening is tried once more.
    QLocalServer::removeServer(socketPath_);
    return server_.listen(socketPath_);
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    // A partial request waits for more data. More than seven bytes with no newline cannot be the
    // request, so the connection is cut.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > toggleRequest.size())
            socket->abort(); // not one of ours
        return;
    }
    if (socket->readLine(toggleRequest.size() + 1) == toggleRequest)
        emit toggleRequested();
    socket->disconnectFromServer();
}
