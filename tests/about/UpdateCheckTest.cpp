/*
 * Covers three pieces: WebAddresses picks an address from a per-language settings table,
 * UpdateCheck fetches a property list and compares its VersionCheck number with the installed one,
 * and UpdateWindow shows one panel for the result. VersionServer is a loopback HTTP server that
 * returns a fixed body, so fetchVersionList runs over a real socket. checkAgainst chains the fetch
 * into whatIsNewVersionDiff. versionChangeAt takes an address, a reachability probe and the
 * installed number. UpdateWindow runs the check function it is given and emits checkFinished,
 * which the window tests wait for before looking at the panels.
 */
#include "about/UpdateCheck.h"
#include "about/UpdateWindow.h"
#include "about/WebAddresses.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "support/Doubles.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Language tags map to address tables. fr-CA holds an empty address to exercise the fallback, and
// OnlineHelp is a relative path.
const QVariantMap settings{
    {"en", QVariantMap{{"SupportTeam", "https://en/support"}, {"OnlineHelp", "web/help.html"}}},
    {"de", QVariantMap{{"SupportTeam", "https://de/support"}}},
    {"fr-CA", QVariantMap{{"SupportTeam", ""}}},
    {"pt-BR", QVariantMap{{"SupportTeam", "https://pt-br/support"}}},
};

} // namespace

// urlIn tries the full tag, then the part before the dash, then "en", treating an empty value as
// missing. A key found nowhere gives an empty string. A relative value becomes a file URL under
// the bundle's resources directory.
TEST(WebAddresses, PicksTheTableOfTheLanguageThenItsBaseThenEnglish)
{
    struct Case {
        const char *language;
        const char *key;
        QString address;
    };
    const Case cases[] = {
        {"pt-BR", "SupportTeam", "https://pt-br/support"}, // the language's own table
        {"de-AT", "SupportTeam", "https://de/support"},    // the language alone
        {"de", "SupportTeam", "https://de/support"},
        {"fr-CA", "SupportTeam", "https://en/support"}, // empty text: English
        {"ja", "SupportTeam", "https://en/support"},    // no table: English
        {"", "SupportTeam", "https://en/support"},
        {"de", "UpdateURL", ""}, // nowhere: nothing
        {"en", "OnlineHelp", QUrl::fromLocalFile(platform::Bundle::resourcesDir() + "/web/help.html").toString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WebAddresses::urlIn(settings, c.language, c.key), c.address) << c.language << " " << c.key;
}

TEST(WebAddresses, FollowsTheUsersFirstLanguage)
{
    ServicesScope scope;
    // The first preferred language, xx-YY, has no table, so the address comes from the English
    // entry, a bundle page.
    platform::UserDefaults::setValue("AppleLanguages", QStringList{"xx-YY", "de"});
    // The bundle's list has English addresses only: the first language has none of its own.
    EXPECT_TRUE(WebAddresses::getUrl("SupportTeam").endsWith("/web/support.html"));
}

namespace {

// Answers every request with one fixed body, over plain HTTP on the loopback interface.
class VersionServer {
public:
    explicit VersionServer(QByteArray body) : body_(std::move(body))
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = server_.nextPendingConnection();
            // Replies only once a read contains the blank line that ends the request headers;
            // HTTP/1.0 and disconnectFromHost end the connection after one response.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: application/xml\r\nContent-Length: "
                              + QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/version.plist").arg(server_.serverPort())); }

private:
    QByteArray body_;
    QTcpServer server_;
};

// The extra keys come first, and insert then overwrites any VersionCheck or Version among them.
QByteArray remoteList(const QVariant &version, const QVariantMap &more = {})
{
    QVariantMap list = more;
    list.insert("VersionCheck", version);
    list.insert("Version", "Pumicor 1.2.1");
    return platform::PropertyList::toData(list);
}

UpdateAnswer checkAgainst(const QByteArray &body, qint64 local)
{
    VersionServer server(body);
    return UpdateCheck::whatIsNewVersionDiff(UpdateCheck::fetchVersionList(server.url(), 5000), local);
}

} // namespace

// With 120 installed, 121 is newer and 120 or 119 is up to date. The text " 121 " still counts as
// newer, and text without a number counts as up to date. A body that is not a property list, or
// not a dictionary, means NoNetwork.
TEST(UpdateCheck, ComparesTheRemoteVersionWithTheInstalledOne)
{
    struct Case {
        const char *name;
        QByteArray body;
        UpdateAnswer::Panel panel;
    };
    const Case cases[] = {
        {"newer", remoteList(qint64(121)), UpdateAnswer::NewVersion},
        {"same", remoteList(qint64(120)), UpdateAnswer::UpToDate},
        {"older", remoteList(qint64(119)), UpdateAnswer::UpToDate},
        {"newer as text", remoteList(" 121 "), UpdateAnswer::NewVersion},
        {"no number", remoteList("soon"), UpdateAnswer::UpToDate},
        {"garbage", "<html>not a list</html>", UpdateAnswer::NoNetwork},
        {"not a dictionary", platform::PropertyList::toData(QVariantList{qint64(121)}), UpdateAnswer::NoNetwork},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkAgainst(c.body, 120).panel, c.panel) << c.name;
}

// A port opened then closed, an unresolvable host, a non-HTTP scheme and an empty URL all give an
// invalid variant, and an invalid variant becomes NoNetwork.
TEST(UpdateCheck, UnreachableOrUnsafeAddressesMeanNoNetwork)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl closedPort(QStringLiteral("http://127.0.0.1:%1/v.plist").arg(closed.serverPort()));
    closed.close();
    for (const QUrl &address :
         {closedPort, QUrl("http://example.invalid/v.plist"), QUrl("ftp://127.0.0.1/v.plist"), QUrl()})
        EXPECT_FALSE(UpdateCheck::fetchVersionList(address, 2000).isValid()) << address.toString().toStdString();
    EXPECT_EQ(UpdateCheck::whatIsNewVersionDiff(QVariant(), 120).panel, UpdateAnswer::NoNetwork);
}

// An empty address returns NoUpdateList without calling the probe. With an address the probe is
// called once, and a false result gives NoNetwork.
TEST(UpdateCheck, AnEmptyAddressSaysThereIsNoListAndTheProbeComesBeforeAnyFetch)
{
    // The shipped settings: no update list, and nothing asked of the network.
    {
        ServicesScope scope;
        // The shipped IniURL entry is empty, so getVersionChange stops at NoUpdateList.
        EXPECT_TRUE(WebAddresses::getUrl("IniURL").isEmpty());
        EXPECT_EQ(UpdateCheck::getVersionChange().panel, UpdateAnswer::NoUpdateList);
    }
    VersionServer server(remoteList(qint64(121)));
    struct Case {
        const char *name;
        QString address;
        bool reachable;
        UpdateAnswer::Panel panel;
        int probes;
    };
    const Case cases[] = {
        {"no address", "", true, UpdateAnswer::NoUpdateList, 0},
        {"unreachable site", server.url().toString(), false, UpdateAnswer::NoNetwork, 1},
        {"reachable", server.url().toString(), true, UpdateAnswer::NewVersion, 1},
    };
    for (const Case &c : cases) {
        int probes = 0;
        const UpdateAnswer answer = UpdateCheck::versionChangeAt(
            c.address,
            [&] {
                ++probes;
                return c.reachable;
            },
            120);
        EXPECT_EQ(answer.panel, c.panel) << c.name;
        EXPECT_EQ(probes, c.probes) << c.name;
    }

    ServicesScope scope;
    // A check with no address shows the no-update-list panel with its package-manager text, and
    // the no-network panel stays hidden.
    UpdateWindow window(scope.workspace, [] {
        return UpdateCheck::versionChangeAt(
            "", [] { return true; }, 120);
    });
    QSignalSpy finished(&window, &UpdateWindow::checkFinished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(window.noUpdateListView()->isHidden());
    EXPECT_TRUE(window.noNetworkView()->isHidden());
    QStringList texts;
    for (QLabel *label : window.noUpdateListView()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("This build has no update list; updates come with your package manager."));
}

// Notes come from keys "1", "2", … in order and stop at the first value that is not text. Here "3"
// holds a number, so the list ends there and "4" is never reached.
TEST(UpdateCheck, NotesAreTheConsecutiveNumberedTexts)
{
    const QVariantMap more{{"1", "Faster scans"}, {"2", "Fewer clicks"}, {"3", qint64(3)}, {"4", "never shown"}};
    const UpdateAnswer answer = checkAgainst(remoteList(qint64(121), more), 120);
    EXPECT_EQ(answer.version, "Pumicor 1.2.1");
    EXPECT_EQ(answer.notes, QStringList({"Faster scans", "Fewer clicks"}));
}

// Each short note gets a row 25 high, stacked from y 0, and the view is at least 150 high. Three
// notes need 75, so the view is 150.
TEST(UpdateWindow, NotesStackFromTheTopInAViewOfAtLeast150)
{
    const QFont font = UpdateWindow::notesFont();
    const auto shortNotes = UpdateWindow::layoutNotes({"a", "b", "c"}, font);
    EXPECT_EQ(shortNotes.height, 150);
    ASSERT_EQ(shortNotes.rows.size(), 3);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(shortNotes.rows[j], QRect(0, 25 * j, UpdateWindow::notesWidth, 25));

    // A note that wraps gets the height it is drawn with, and the view grows to hold it.
    const QString longNote = QString("word ").repeated(200);
    // A wrapping note's row takes the height of "2." plus the note, drawn at notesWidth. The total
    // is 25 for the first row, plus that height, plus 5.
    const auto longNotes = UpdateWindow::layoutNotes({"a", longNote}, font);
    const int wrapped =
        QFontMetrics(font)
            .boundingRect(QRect(0, 0, UpdateWindow::notesWidth, 100000), Qt::TextWordWrap, "2." + longNote)
            .height();
    EXPECT_GT(wrapped, 100);
    EXPECT_EQ(longNotes.rows[1], QRect(0, 25, UpdateWindow::notesWidth, wrapped));
    EXPECT_EQ(longNotes.height, 30 + wrapped);
}

// Each answer shows its own panel. The progress view is visible until checkFinished and hidden
// after it. For a new version, the labels carry the version text and the notes appear as "1.",
// "2." in order.
TEST(UpdateWindow, ShowsThePanelTheCheckDecides)
{
    ServicesScope scope;
    struct Case {
        UpdateAnswer answer;
        QWidget *(UpdateWindow::*panel)() const;
    };
    const Case cases[] = {
        {{UpdateAnswer::NoNetwork, {}, {}}, &UpdateWindow::noNetworkView},
        {{UpdateAnswer::UpToDate, {}, {}}, &UpdateWindow::noUpdateView},
        {{UpdateAnswer::NewVersion, "2.0", {"One", "Two"}}, &UpdateWindow::haveUpdateView},
    };
    for (const Case &c : cases) {
        UpdateWindow window(scope.workspace, [answer = c.answer] { return answer; });
        EXPECT_FALSE(window.checkProgressView()->isHidden());
        QSignalSpy finished(&window, &UpdateWindow::checkFinished);
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_TRUE(window.checkProgressView()->isHidden());
        EXPECT_FALSE((window.*c.panel)()->isHidden());
        if (c.answer.panel != UpdateAnswer::NewVersion)
            continue;
        EXPECT_EQ(window.versionLabel()->text(), "New Version 2.0:");
        EXPECT_EQ(window.titleLable()->text(), "2.0 has been released.");
        QStringList rows;
        for (QLabel *row : window.showVersionScrollView()->findChildren<QLabel *>())
            rows << row->text();
        EXPECT_EQ(rows, QStringList({"1.One", "2.Two"}));
    }
}
