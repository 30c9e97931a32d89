/*
 * Tests CommonUtilities against the doubles that ServicesScope installs for each test. The areas
 * covered are the packed system version number, font names stored in the bundle's
 * StringMessage.plist, colours built from 0–255 components, rich text with an emphasised part,
 * scaling a pixmap to 120×120, and the network probe. The probe is run against a loopback HTTP
 * server that lives on its own thread. Each test builds its own scope, so log lines and replaced
 * services do not leak from one test into the next.
 */
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "shared/CommonUtilities.h"
#include "support/Doubles.h"
#include "support/TempTree.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace {

TEST(SystemVersionTest, NumberIsMajorTimesHundredPlusMinor)
{
    struct Case {
        uint32_t major, minor, bugFix;
        int32_t expected;
    };
    // The version number is major × 100 + minor, and the bug-fix part is dropped: 10.9.5 gives
    // 1009 and 13.0.0 gives 1300.
    const Case cases[] = {{10, 9, 5, 1009}, {10, 10, 0, 1010}, {10, 14, 6, 1014}, {10, 15, 0, 1015}, {13, 0, 0, 1300}};
    for (const Case &c : cases) {
        // A fresh scope for each case means the log holds only that case's "verSion" line.
        ServicesScope scope;
        scope.systemVersion->numbers = {c.major, c.minor, c.bugFix};
        EXPECT_EQ(CommonUtilities::getSystemVersion(*scope.systemVersion), c.expected) << c.major << '.' << c.minor;
        EXPECT_TRUE(scope.log->lines().contains("verSion----------" + QString::number(c.expected)));
    }
}

TEST(SystemVersionTest, FailingQueryGivesTenZero)
{
    ServicesScope scope;
    // A failed query falls back to 10.0.0, so the packed number is 10 × 100 + 0 = 1000, and the
    // error code is logged.
    scope.systemVersion->error = -5550;
    uint32_t major = 1, minor = 1, bugFix = 1;
    CommonUtilities::getSystemVersionMajor(*scope.systemVersion, &major, &minor, &bugFix);
    EXPECT_EQ(major, 10u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(bugFix, 0u);
    EXPECT_EQ(CommonUtilities::getSystemVersion(*scope.systemVersion), 1000);
    EXPECT_TRUE(scope.log->lines().contains("Unable to obtain system version: -5550"));
    CommonUtilities::getSystemVersionMajor(*scope.systemVersion, nullptr, &minor, nullptr); // absent places are skipped
}

TEST(SystemVersionTest, LinuxReportsThirteen)
{
    ServicesScope scope;
    // The real Linux implementation reports 13.0, which packs to 1300.
    platform::LinuxSystemVersion system;
    EXPECT_EQ(CommonUtilities::getSystemVersion(system), 1300);
}

class SettingsFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs after the members are built, so the scope's services already exist. Pointing
        // the bundle's resources at the tree's "share" folder makes the font settings live in
        // share/StringMessage.plist.
        platform::services().bundle =
            std::make_shared<FixedBundle>(QString::fromStdString(bundle.folder("share")), QString());
    }

    ServicesScope scope;
    TempTree bundle;
};

TEST_F(SettingsFontTest, WrittenFontIsReadBackAndTheOthersKeepTheirs)
{
    // The list must already exist; writing the bold font adds its entry and leaves the light and
    // regular entries as they were.
    ASSERT_TRUE(platform::PropertyList::write(QString::fromStdString(bundle.path("share/StringMessage.plist")),
                                              QVariantMap{{"FontLight", "L-Light"}, {"FontRegular", "R-Regular"}}));
    QFont bold("DejaVu Sans");
    bold.setWeight(QFont::Bold);

    CommonUtilities::setBoldFont(bold);

    // The stored name is the family, then "-", then the weight name.
    EXPECT_EQ(CommonUtilities::getBoldFontName(), "DejaVu Sans-Bold");
    EXPECT_EQ(CommonUtilities::getLightFontName(), "L-Light");
    EXPECT_EQ(CommonUtilities::getRegularFontName(), "R-Regular");
}

TEST_F(SettingsFontTest, MissingSettingsListGivesAbsentNames)
{
    // With no plist in the bundle, writing creates nothing, so every getter returns a null string
    // rather than an empty one.
    CommonUtilities::writLightFont(QFont("DejaVu Sans"));
    EXPECT_TRUE(CommonUtilities::getLightFontName().isNull());
    EXPECT_TRUE(CommonUtilities::getRegularFontName().isNull());
    EXPECT_TRUE(CommonUtilities::getBoldFontName().isNull());
}

TEST(GetColorTest, ComponentsAreOnA255Scale)
{
    // Colour components are on a 0–255 scale and alpha is on a 0–1 scale: 255 with 0.5 gives
    // opaque white at half alpha.
    const QColor halfWhite = getColor(255, 255, 255, 0.5f);
    EXPECT_EQ(halfWhite.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(halfWhite.alphaF(), 0.5, 1e-4);
    EXPECT_EQ(getColor(78, 187, 71, 1).rgba(), QColor(78, 187, 71).rgba());
}

// The rich text as a QLabel lays it out: its characters' colours and its paragraph's alignment.
struct Rendered {
    // A cursor reports the format of the character before it, so moving to position + 1 reads the
    // character at position.
    QColor colorAt(int position)
    {
        QTextCursor cursor(&document);
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    }
    int pixelSizeAt(int position)
    {
        QTextCursor cursor(&document);
        cursor.setPosition(position + 1);
        return cursor.charFormat().font().pixelSize();
    }
    Qt::Alignment alignment() const { return document.begin().blockFormat().alignment(); }
    QTextDocument document;
};

TEST(EmphasisedTextTest, PartGetsItsOwnColourAndFontInACentredParagraph)
{
    ServicesScope scope;
    Rendered r;
    // "1.20 GB" is at the start, so characters 0–6 get the green colour and the 24-pixel font, and
    // the rest stays black. The plain text keeps "<removed>", which shows the angle brackets are
    // escaped rather than taken as markup.
    r.document.setHtml(CommonUtilities::setStringFontWithMainStr("1.20 GB junk files <removed>", Qt::black, "1.20 GB",
                                                                 QColor(78, 187, 71), QFont("DejaVu Sans"),
                                                                 QFont("DejaVu Sans"), 24));
    EXPECT_EQ(r.document.toPlainText(), "1.20 GB junk files <removed>");
    EXPECT_EQ(r.colorAt(0), QColor(78, 187, 71));
    EXPECT_EQ(r.colorAt(10), QColor(Qt::black));
    EXPECT_EQ(r.pixelSizeAt(0), 24) << "the part's own size takes";
    EXPECT_EQ(r.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(scope.log->lines().isEmpty());
}

TEST(EmphasisedTextTest, AbsentPartLogsAndLeavesThePlainText)
{
    ServicesScope scope;
    Rendered r;
    // When the emphasised part is missing, the whole string stays plain black and is not centred.
    // "<b>" still shows as text, so escaping happens on this path too, and one line naming both
    // strings is logged.
    r.document.setHtml(CommonUtilities::setStringFontWithMainStr(
        "No junk <b>here</b>", Qt::black, "GB", QColor(78, 187, 71), QFont("DejaVu Sans"), QFont("DejaVu Sans"), 24));
    EXPECT_EQ(r.document.toPlainText(), "No junk <b>here</b>");
    EXPECT_EQ(r.colorAt(0), QColor(Qt::black));
    EXPECT_NE(r.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(scope.log->lines(),
              QStringList{"Failed _1: the emphasised text \"GB\" is not in \"No junk <b>here</b>\""});
}

TEST(BigImageTest, CallersImageAndCopyAre120Square)
{
    // A red band fills rows 0–4 of a 40×20 white image. Scaled to 120 high it covers about rows
    // 0–29, and the vertical flip moves it to about rows 90–119. Row 118 should therefore be red
    // and row 2 white.
    QPixmap image(40, 20);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.fillRect(0, 0, 40, 5, Qt::red); // a red band at the top
    }

    const QPixmap copy = CommonUtilities::get120X120BigImage(image, true);

    // The caller's pixmap is itself replaced with the 120×120 version, besides the returned copy.
    EXPECT_EQ(image.size(), QSize(120, 120));
    EXPECT_EQ(copy.size(), QSize(120, 120));
    const QImage flipped = copy.toImage();
    EXPECT_EQ(QColor(flipped.pixel(60, 118)), QColor(Qt::red)); // the band is now at the bottom
    EXPECT_EQ(QColor(flipped.pixel(60, 2)), QColor(Qt::white));
}

// A server on the loopback interface, on a thread of its own, that answers every connection
// the way a test says.
class LoopbackServer {
public:
    // Page replies with a 2-byte HTTP 200 once a request arrives. Close shuts each connection at
    // once. Silence accepts connections and never answers.
    enum class Answer { Page, Close, Silence };

    explicit LoopbackServer(Answer answer)
    {
        ready_ = false;
        // The server and its sockets are created inside the thread, so their signals are handled
        // by that thread's event loop and not by the test's thread.
        thread_.reset(QThread::create([this, answer] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            // Listening without a port number takes any free port. The test thread reads it
            // through url(), which is why the field is atomic.
            port_ = server.serverPort();
            QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, answer] {
                // Every pending connection is drained on each signal. Under Silence the sockets
                // stay open, as children of the server, until the thread ends.
                while (QTcpSocket *socket = server.nextPendingConnection()) {
                    if (answer == Answer::Close) {
                        socket->close();
                    } else if (answer == Answer::Page) {
                        // The reply waits until the request has arrived. The request itself is
                        // read and discarded.
                        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                            socket->readAll();
                            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                            socket->disconnectFromHost();
                        });
                    }
                }
            });
            // This is set only after port_ is stored, so when the constructor's wait ends, url()
            // already has the real port.
            ready_ = true;
            QEventLoop loop;
            // Runs until the destructor's quit(), which ends this thread's running event loops.
            // When it returns, the server goes out of scope on its own thread.
            loop.exec();
        }));
        thread_->start();
        // Blocks the constructor until the server is listening, so a test never connects to port
        // 0.
        while (!ready_)
            QThread::msleep(1);
    }

    ~LoopbackServer()
    {
        // Quitting and then waiting means the server is torn down inside its thread before this
        // object is freed.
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
    // get() blocks until the dispatched thread stores the probe's result, so this call is
    // synchronous even though the probe runs elsewhere.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    platform::Dispatch::thread(
        [answer, url, timeoutMs] { answer->set_value(CommonUtilities::isNetworkReachable(url, timeoutMs)); });
    return result.get();
}

TEST(NetworkProbeTest, AnswerWithDataMeansOnline)
{
    LoopbackServer server(LoopbackServer::Answer::Page);
    EXPECT_TRUE(probeOnOwnThread(server.url(), 5000));
    EXPECT_TRUE(CommonUtilities::isNetworkReachable(server.url(), 5000)); // from the main thread too
}

TEST(NetworkProbeTest, ClosedConnectionOrNoServerMeansOffline)
{
    LoopbackServer server(LoopbackServer::Answer::Close);
    EXPECT_FALSE(probeOnOwnThread(server.url(), 5000));

    // Listening and then closing reserves a port that is known to have nothing behind it, so a
    // connection there is refused.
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
    // With a 300 ms timeout, the 3 s bound shows the probe gives up near its own timeout rather
    // than waiting on the silent socket.
    EXPECT_FALSE(probeOnOwnThread(server.url(), 300));
    EXPECT_LT(clock.elapsed(), 3000);
}

} // namespace

// Without an explicit URL, the probe uses the IniURL of the settings list's "en" entry. The server
// answers any path, so the versions.plist path still counts as reachable.
TEST(NetworkProbeTest, ProbesTheUpdateListsHostAndNothingWithoutOne)
{
    ServicesScope scope;
    LoopbackServer server(LoopbackServer::Answer::Page);
    QUrl list = server.url();
    list.setPath("/pumicor/versions.plist");
    const auto withUpdateList = [](const QString &address) {
        platform::services().settings =
            std::make_shared<MemorySettingsList>(QVariantMap{{"en", QVariantMap{{"IniURL", address}}}});
    };
    withUpdateList(list.toString());
    EXPECT_TRUE(CommonUtilities::isNetworkReachable());
    // An empty address returns false with no connection attempt needed.
    withUpdateList("");
    EXPECT_FALSE(CommonUtilities::isNetworkReachable()) << "no update address: nothing to reach";
}
