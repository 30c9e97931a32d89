/*
 * Checks BrowserDatabase's counting and emptying operations against real SQLite files built by
 * sqlite_fixture. Each operation is reached through a member-function pointer in a case table, so
 * one loop can run every count or delete against the same kinds of file. Counts read one shared
 * fixture file. Each delete gets a fresh copy and is then judged by the row count of every table
 * it should and should not touch. Further tests cover unreadable paths, missing tables and a
 * database another connection holds locked, checking both the returned PathError and the lines
 * written to the ServicesScope log.
 */
#include "internet/BrowserDatabase.h"
#include "SqliteFixture.h"

#include "support/Doubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <vector>

namespace {

using Count = int32_t (BrowserDatabase::*)(const std::string &) const;
using Empty = platform::PathError (BrowserDatabase::*)(const std::string &) const;

// Twelve tables, each with a row count of its own, so a statement on the wrong table shows.
const std::map<std::string, int> fixtureTables = {
    {"downloads", 3},
    {"downloads_url_chains", 4},
    {"urls", 1234},
    {"cookies", 5},
    {"logins", 6},
    {"moz_annos", 7},
    {"moz_historyvisits", 8},
    {"moz_keywords", 9},
    {"visits", 10},
    {"keyword_search_terms", 11},
    {"history_items", 12},
    {"history_visits", 13},
};

// An operation that returns a row count, paired with the count its fixture table must give; name
// only labels failures.
struct CountCase {
    const char *name;
    Count op;
    int expected;
};
// Each expected count equals one fixture table's rows: the download counts read downloads (3, not
// the 4 of downloads_url_chains), the history counts read urls (1234), and
// getSafariBrowsingHistoryItems reads history_visits (13).
const CountCase countCases[] = {
    {"getGoogleDownloadItems", &BrowserDatabase::getGoogleDownloadItems, 3},
    {"getGoogleHistoryItems", &BrowserDatabase::getGoogleHistoryItems, 1234},
    {"getGoogleCookiesItems", &BrowserDatabase::getGoogleCookiesItems, 5},
    {"getGooglePasswordItems", &BrowserDatabase::getGooglePasswordItems, 6},
    {"getOperaDownloadItems", &BrowserDatabase::getOperaDownloadItems, 3},
    {"getOperaHistoryItems", &BrowserDatabase::getOperaHistoryItems, 1234},
    {"getSafariBrowsingHistoryItems", &BrowserDatabase::getSafariBrowsingHistoryItems, 13},
};

// A delete operation and the exact set of tables it must leave with zero rows; every other fixture
// table must keep its count.
struct EmptyCase {
    const char *name;
    Empty op;
    std::set<std::string> emptied;
};
// The download deletes name two tables, so a delete that clears only one of them fails the row
// check.
const EmptyCase emptyCases[] = {
    {"toDeleteDownloadWith", &BrowserDatabase::toDeleteDownloadWith, {"downloads", "downloads_url_chains"}},
    {"toDeleteGoogleCookiesWith", &BrowserDatabase::toDeleteGoogleCookiesWith, {"cookies"}},
    {"firefoxDeleteDownloadWith", &BrowserDatabase::firefoxDeleteDownloadWith, {"moz_annos"}},
    {"operaDeleteDownloadWith", &BrowserDatabase::operaDeleteDownloadWith, {"downloads", "downloads_url_chains"}},
    {"safariDeleteHistoryWith", &BrowserDatabase::safariDeleteHistoryWith, {"history_items", "history_visits"}},
};

// The operations whose tables the fixture above does not have: they are tried on databases
// shaped like the browsers' own elsewhere; here only on files that cannot be read.
const Empty transactionOps[] = {&BrowserDatabase::toDeleteHistoryWith, &BrowserDatabase::toDeletePasswordWith,
                                &BrowserDatabase::firefoxDeleteHistoryWith, &BrowserDatabase::operaDeleteHistoryWith};
// Counts that this file runs only against the unreadable paths of the second test.
const Count firefoxCounts[] = {&BrowserDatabase::getFirefoxHistoryItems, &BrowserDatabase::getFirefoxDownloadItems,
                               &BrowserDatabase::getFirefoxSignonItems};

// Each test gets its own log double and temporary folder, so log assertions see only that test's
// lines.
class DatabaseOps : public ::testing::Test {
protected:
    ServicesScope services;
    QTemporaryDir dir;

    // Encodes the Qt path in the local file-name encoding, giving the byte path the operations
    // take.
    std::string path(const QString &name) const { return QFile::encodeName(dir.filePath(name)).toStdString(); }
    // Counts log lines containing the open-failure text; tests compare it before and after a
    // batch, since earlier calls in the same test also log.
    int openFailures() const { return services.log->lines().filter(QString::fromUtf8("打开数据库失败！")).size(); }
};

} // namespace

TEST_F(DatabaseOps, EveryOperationCountsOrEmptiesItsOwnTables)
{
    // returnToGetDB hands back a shared instance, and only its const operations are used.
    const BrowserDatabase &db = BrowserDatabase::returnToGetDB();
    const std::string file = path("fixture.db");
    // Counting must leave the file as it is, since every count case reads this one file in turn.
    sqlite_fixture::make(file, fixtureTables);
    for (const CountCase &c : countCases)
        EXPECT_EQ((db.*c.op)(file), c.expected) << c.name;

    for (const EmptyCase &c : emptyCases) {
        // A fresh copy per delete case keeps one case's emptied tables from showing up in
        // another's check.
        const std::string copy = path(QString(c.name) + ".db");
        sqlite_fixture::make(copy, fixtureTables);
        // A PathError that tests false means success.
        EXPECT_FALSE((db.*c.op)(copy)) << c.name;
        for (const auto &[table, rows] : fixtureTables)
            EXPECT_EQ(sqlite_fixture::rows(copy, table), c.emptied.count(table) ? 0 : rows) << c.name << " " << table;
    }
    // Nothing on the success path may log; on failure the collected lines are printed.
    EXPECT_TRUE(services.log->lines().isEmpty()) << services.log->lines().join("\n").toStdString();
    // The urls count of 1234 is expected among the debug lines, after a run of dashes.
    EXPECT_TRUE(services.log->debugLines().contains("------1234"));
}

TEST_F(DatabaseOps, FilesThatCannotBeReadCountZeroAndAreNeverMade)
{
    const BrowserDatabase &db = BrowserDatabase::returnToGetDB();
    // 4096 bytes of 'x' carry no SQLite header, so the failure comes from SQLite itself; the final
    // size check shows no operation rewrote the file.
    QFile junk(dir.filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    struct Case {
        const char *name;
        std::string file;
        int openFailuresPerCall;
    };
    // What someone left under a database's name never blocks a scan or a cleaning.
    ASSERT_EQ(mkfifo(path("fifo.db").c_str(), 0600), 0);
    // A valid database whose write-ahead journal name is taken by a FIFO, plus a symlink to it;
    // both must be reported as not opened rather than waited on.
    sqlite_fixture::make(path("walfifo.db"), fixtureTables);
    ASSERT_EQ(mkfifo(path("walfifo.db-wal").c_str(), 0600), 0);
    ASSERT_EQ(symlink(path("walfifo.db").c_str(), path("link.db").c_str()), 0);
    // openFailuresPerCall is 1 where the path must be refused before any statement runs, and 0 for
    // the junk file, whose error text comes from SQLite instead.
    const Case cases[] = {
        {"missing file", path("absent.db"), 1},
        {"missing folder", path("nowhere/absent.db"), 1},
        {"not a database", path("junk.db"), 0},
        {"a FIFO", path("fifo.db"), 1},
        {"a FIFO where the journal goes", path("walfifo.db"), 1},
        {"a link", path("link.db"), 1},
    };
    for (const Case &c : cases) {
        const int before = openFailures();
        for (const CountCase &count : countCases)
            EXPECT_EQ((db.*count.op)(c.file), 0) << c.name << " " << count.name;
        // SQLite's words, or ours where it was never asked, at the database.
        std::vector<platform::PathError> errors;
        for (const EmptyCase &empty : emptyCases)
            errors.push_back((db.*empty.op)(c.file));
        for (const Empty op : transactionOps)
            errors.push_back((db.*op)(c.file));
        for (const platform::PathError &error : errors) {
            EXPECT_EQ(error.error, 0) << c.name;
            EXPECT_EQ(error.path, c.file) << c.name;
            // The fixed open-failure wording must appear exactly for the refused paths; for the
            // junk file, said carries SQLite's own message.
            EXPECT_EQ(error.said == "the database could not be opened", c.openFailuresPerCall == 1)
                << c.name << ": " << error.said;
        }
        for (const Count op : firefoxCounts)
            EXPECT_EQ((db.*op)(c.file), 0) << c.name;
        // Every operation says it could not open the file.
        const int calls =
            std::size(countCases) + std::size(emptyCases) + std::size(transactionOps) + std::size(firefoxCounts);
        // 7 counts, 5 deletes, 4 transaction deletes and 3 more counts make 19 calls, so each
        // refused path must add 19 open-failure lines and the junk file none.
        EXPECT_EQ(openFailures() - before, c.openFailuresPerCall * calls) << c.name;
    }
    // Trying to open a missing file must not create it or its missing folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("absent.db")));
    EXPECT_FALSE(QDir(dir.filePath("nowhere")).exists());
    EXPECT_EQ(QFile(dir.filePath("junk.db")).size(), 4096);
}

TEST_F(DatabaseOps, AMissingFirstTableStillEmptiesTheSecond)
{
    const BrowserDatabase &db = BrowserDatabase::returnToGetDB();
    const std::string chains = path("chains.db");
    // Only the second table exists: the delete still runs its second statement, so the chains are
    // emptied while the error names the missing first table.
    sqlite_fixture::make(chains, {{"downloads_url_chains", 4}});
    EXPECT_EQ(db.toDeleteDownloadWith(chains), (platform::PathError{0, chains, "no such table: downloads"}));
    EXPECT_EQ(sqlite_fixture::rows(chains, "downloads_url_chains"), 0);
    const QStringList lines = services.log->lines();
    // One failure gives one log line, and its prefix marks the first statement.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("delete time error: ")) << lines[0].toStdString();

    // An empty table counts 0 and empties without a complaint.
    const std::string file = path("partial.db");
    sqlite_fixture::make(file, {{"downloads", 0}});
    EXPECT_EQ(db.getGoogleDownloadItems(file), 0);
    // Here the second statement fails, and its log prefix differs from the first's, so the prefix
    // tells which statement broke.
    EXPECT_EQ(db.toDeleteDownloadWith(file), (platform::PathError{0, file, "no such table: downloads_url_chains"}));
    EXPECT_TRUE(services.log->lines().last().startsWith("delete base error: "));
    // Taken so the next calls can be shown to add no log line.
    const int logged = services.log->lines().size();
    sqlite_fixture::make(path("empty.db"), {{"logins", 0}});
    EXPECT_EQ(db.getGooglePasswordItems(path("empty.db")), 0);
    EXPECT_FALSE(db.toDeletePasswordWith(path("empty.db")));
    EXPECT_EQ(services.log->lines().size(), logged);

    // Where every statement fails, each one's words are told, in one.
    const std::string bare = path("bare.db");
    sqlite_fixture::make(bare, {{"cookies", 1}});
    // Both messages, in statement order, joined by a semicolon and a space.
    EXPECT_EQ(db.toDeleteDownloadWith(bare),
              (platform::PathError{0, bare, "no such table: downloads; no such table: downloads_url_chains"}));
}

TEST_F(DatabaseOps, ALockedDatabaseIsLeftAsItWas)
{
    const BrowserDatabase &db = BrowserDatabase::returnToGetDB();
    const std::string file = path("locked.db");
    sqlite_fixture::make(file, {{"cookies", 5}});
    // A second connection that holds the file while the operations run.
    sqlite3 *browser = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &browser), SQLITE_OK);
    // An exclusive transaction blocks readers too, so the count gets 0 rather than 5 and the
    // delete fails with SQLite's locked message.
    ASSERT_EQ(sqlite3_exec(browser, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(db.getGoogleCookiesItems(file), 0);
    const platform::PathError error = db.toDeleteGoogleCookiesWith(file);
    EXPECT_EQ(error.path, file);
    EXPECT_EQ(error.said, "database is locked");
    // The holder is rolled back and closed first, since the row check would otherwise be blocked
    // as well.
    sqlite3_exec(browser, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(browser);
    // All five rows remain: a delete that failed changed nothing.
    EXPECT_EQ(sqlite_fixture::rows(file, "cookies"), 5);
}
