/*
 * Checks NetworkProbe::isReachable against a loopback server. The server runs on a QThread with
 * its own event loop and answers each connection as the test's Answer says. probeOnOwnThread runs
 * the probe on a Dispatch thread and blocks on a future for the result. A page reply means
 * reachable; a closed connection, no listener or silence past the timeout means not; and the call
 * without arguments reaches for the host of the update list in the settings.
 */
#include "shared/NetworkProbe.h"
#include "platform/Dispatch.h"
#include "support/Doubles.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace {

// A server on the loopback interface, on a thread of its own, that answers every connection
// the way a test says.
class LoopbackServer {
public:
    // Page replies with a minimal HTTP response once a request arrives, Close closes at once, and
    // Silence accepts and never writes.
    enum class Answer { Page, Close, Silence };

    explicit LoopbackServer(Answer answer)
    {
        // ready_ has no initialiser, so it is cleared before the thread starts, or the wait below
        // could read garbage.
        ready_ = false;
        thread_.reset(QThread::create([this, answer] {
            QTcpServer server;
            // Listening with no port picks a free one, read back just below.
            server.listen(QHostAddress::LocalHost);
            // port_ is stored before ready_ is set, so once the constructor stops waiting, url()
            // sees the real port.
            port_ = server.serverPort();
            // The handler is tied to the server, so it runs on the server's thread; capturing
            // server by reference holds because server lives until the loop ends.
            QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, answer] {
                // Drains every pending connection, since one signal can stand for several.
                while (QTcpSocket *socket = server.nextPendingConnection()) {
                    if (answer == Answer::Close) {
                        socket->close();
                    } else if (answer == Answer::Page) {
                        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                            socket->readAll();
                            // Content-Length 2 matches the two-byte body.
                            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                            socket->disconnectFromHost();
                        });
                    }
                }
            });
            ready_ = true;
            QEventLoop loop;
            // Runs until the destructor's quit ends this thread's event loop.
            loop.exec();
        }));
        thread_->start();
        // Spins until the thread is listening, so url() never returns port 0.
        while (!ready_)
            QThread::msleep(1);
    }

    ~LoopbackServer()
    {
        thread_->quit();
        thread_->wait();
    }

    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/ping").arg(port_)); }

private:
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> ready_;
    std::atomic<quint16> port_{0};
};

// Runs the probe the way the update check does: on a thread of its own.
bool probeOnOwnThread(const QUrl &url, int timeoutMs)
{
    // The promise is shared so the lambda's copy can set it after this frame's copy is gone.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    platform::Dispatch::thread(
        [answer, url, timeoutMs] { answer->set_value(NetworkProbe::isReachable(url, timeoutMs)); });
    // Blocks until the probe thread sets the value.
    return result.get();
}

TEST(NetworkProbeTest, AnswerWithDataMeansOnline)
{
    LoopbackServer server(LoopbackServer::Answer::Page);
    EXPECT_TRUE(probeOnOwnThread(server.url(), 5000));
    EXPECT_TRUE(NetworkProbe::isReachable(server.url(), 5000)); // from the main thread too
}

TEST(NetworkProbeTest, ClosedConnectionOrNoServerMeansOffline)
{
    LoopbackServer server(LoopbackServer::Answer::Close);
    EXPECT_FALSE(probeOnOwnThread(server.url(), 5000));

    // Listening and then closing yields a local port with nobody behind it.
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const QUrl nobody(QString("http://127.0.0.1:%1/").arg(unused.serverPort()));
    unused.close();
    EXPECT_FALSE(probeOnOwnThread(nobody, 5000));
}

TEST(NetworkProbeTest, SilentServerTimesOut)
{
    LoopbackServer server(LoopbackServer::Answer::Silence);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(probeOnOwnThread(server.url(), 300));
    // A 300 ms timeout must end well within 3 s, so the probe does not hang on a silent peer.
    EXPECT_LT(clock.elapsed(), 3000);
}

} // namespace

TEST(NetworkProbeTest, ProbesTheUpdateListsHostAndNothingWithoutOne)
{
    ServicesScope scope;
    LoopbackServer server(LoopbackServer::Answer::Page);
    QUrl list = server.url();
    // Only the path changes; the host and port remain the loopback server's.
    list.setPath("/pumicor/versions.plist");
    const auto withUpdateList = [](const QString &address) {
        platform::services().settings =
            std::make_shared<MemorySettingsList>(QVariantMap{{"en", QVariantMap{{"IniURL", address}}}});
    };
    withUpdateList(list.toString());
    EXPECT_TRUE(NetworkProbe::isReachable());
    withUpdateList("");
    // An empty address must give false without any connection being tried.
    EXPECT_FALSE(NetworkProbe::isReachable()) << "no update address: nothing to reach";
}
