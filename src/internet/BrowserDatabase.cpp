/*
 * Holds every SQL operation of the browser cleanup, each built on three private helpers that open
 * the file through Connection. empty runs statements one by one and gathers each failure;
 * inOneTransaction runs them inside one immediate transaction and rolls back at the first failure;
 * count reads one integer from a select. Connection uses regularFiles to check the database and
 * its -wal, -shm and -journal companions, then opens it without following a link, sets a busy
 * timeout and closes it on every exit. The public operations only choose statements and helper.
 */
#include "internet/BrowserDatabase.h"

#include "platform/DisplayPath.h"
#include "platform/Fd.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"

#include <QObject>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// The prefix of the log line for every failed open; the user is given notOpened's text instead.
const QString openFailed = QString::fromUtf8("打开数据库失败！");

// A page of Firefox's places that neither a bookmark nor a keyword keeps.
#define FIREFOX_PAGE_OF_HISTORY_ONLY                                                                                   \
    "id not in (select fk from moz_bookmarks where fk is not null)"                                                    \
    " and id not in (select place_id from moz_keywords where place_id is not null)"

// Whether the database and the files SQLite opens beside it are regular files (or absent,
// for those beside it), looked at without blocking just before SQLite opens them.
bool regularFiles(const std::string &path)
{
    // The database itself must open as a regular file through platform::openRegularFile, so a
    // missing database fails here.
    platform::Fd database(platform::openRegularFile(path));
    if (!database.ok())
        return false;
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        struct stat st {};
        // A companion may be absent (lstat fails); when present it must be a regular file. lstat
        // does not follow links, so a link there is refused too.
        if (lstat((path + suffix).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return false;
    }
    return true;
}

// Closes the connection on every way out, also the half-made one a failed open returns.
struct Connection {
    sqlite3 *db = nullptr;
    // sqlite3_close accepts a null handle, and it also frees the handle a failed sqlite3_open_v2
    // leaves behind.
    ~Connection() { sqlite3_close(db); }
    bool open(const std::string &path, int flags)
    {
        if (!regularFiles(path)) {
            logFailure(path, QStringLiteral("a link, missing, or not a regular file"));
            return false;
        }
        // SQLITE_OPEN_NOFOLLOW makes SQLite refuse a database path that is a symbolic link.
        if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
            logFailure(path, QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
        // Each statement waits up to lockWaitMs (200 ms) for a browser's lock before it fails as
        // busy.
        sqlite3_busy_timeout(db, BrowserDatabase::lockWaitMs);
        return true;
    }
    void logFailure(const std::string &path, const QString &why)
    {
        platform::log(openFailed + " " + platform::displayPath(path) + ": " + why);
    }
};

// What the user hears of a database that could not be opened; the log has SQLite's reason.
platform::PathError notOpened(const std::string &path)
{
    // Error code 0 marks a database-level failure, which whyLeft puts in its "not emptied"
    // sentence.
    return {0, path, QObject::tr("the database could not be opened").toStdString()};
}

} // namespace

BrowserDatabase &BrowserDatabase::returnToGetDB()
{
    // A function-local static, built on the first call; C++ makes that first construction
    // thread-safe.
    static BrowserDatabase shared;
    return shared;
}

platform::PathError BrowserDatabase::empty(const std::string &path,
                                           std::initializer_list<const char *> statements) const
{
    Connection connection;
    if (!connection.open(path, SQLITE_OPEN_READWRITE))
        return notOpened(path);
    QString said;
    int index = 0;
    for (const char *text : statements) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(connection.db, text, -1, &statement, nullptr);
        // Anything but SQLITE_DONE counts as a failure; the next statement still runs.
        if (sqlite3_step(statement) != SQLITE_DONE) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(connection.db));
            // The first statement's failure is logged as the time error, any later one as the base
            // error. Failures of both download statements give the user "first; second".
            const QString format = index == 0 ? "delete time error: %1" : "delete base error: %1";
            platform::log(format.arg(error));
            said = said.isEmpty() ? error : said + "; " + error;
        }
        sqlite3_finalize(statement);
        ++index;
    }
    // A default PathError means nothing was left.
    return said.isEmpty() ? platform::PathError{} : platform::PathError{0, path, said.toStdString()};
}

platform::PathError BrowserDatabase::inOneTransaction(const std::string &path,
                                                      std::initializer_list<Statement> statements) const
{
    Connection connection;
    if (!connection.open(path, SQLITE_OPEN_READWRITE))
        return notOpened(path);
    sqlite3 *db = connection.db;
    // Looks the table up by name in sqlite_master, so optional tables can be passed over.
    const auto hasTable = [db](const char *table) {
        sqlite3_stmt *lookup = nullptr;
        sqlite3_prepare_v2(db, "select 1 from sqlite_master where type = 'table' and name = ?1", -1, &lookup, nullptr);
        sqlite3_bind_text(lookup, 1, table, -1, SQLITE_STATIC);
        const bool found = sqlite3_step(lookup) == SQLITE_ROW;
        sqlite3_finalize(lookup);
        return found;
    };
    QString error;
    // "begin immediate" takes the write lock at once, waiting up to the busy timeout, so a browser
    // that holds it fails the whole operation before any delete.
    if (sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        for (const Statement &statement : statements) {
            // A null onlyWith always runs, so the kind's own table must exist: a history database
            // without the content_annotations table skips that delete, one without urls fails.
            if (statement.onlyWith && !hasTable(statement.onlyWith))
                continue;
            if (sqlite3_exec(db, statement.text, nullptr, nullptr, nullptr) != SQLITE_OK) {
                error = QString::fromUtf8(sqlite3_errmsg(db));
                break;
            }
        }
        // A failed commit is treated like a failed statement.
        if (error.isEmpty() && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(db));
        // Undoes every delete already run, so the database is either fully emptied or as it was.
        if (!error.isEmpty())
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    }
    if (error.isEmpty())
        return {};
    platform::log(QString("delete time error: %1").arg(error));
    return {0, path, error.toStdString()};
}

int32_t BrowserDatabase::count(const std::string &path, const char *statement) const
{
    Connection connection;
    // Read-only, so counting never takes a write lock or changes the file.
    if (!connection.open(path, SQLITE_OPEN_READONLY))
        return 0;
    sqlite3_stmt *prepared = nullptr;
    sqlite3_prepare_v2(connection.db, statement, -1, &prepared, nullptr);
    int32_t rows = 0;
    // Only the first column of the first row is read; a database that cannot be opened, or a query
    // that gives no row, yields 0.
    if (sqlite3_step(prepared) == SQLITE_ROW) {
        rows = sqlite3_column_int(prepared, 0);
        platform::logDebug(QString("------%1").arg(rows));
    }
    sqlite3_finalize(prepared);
    return rows;
}

platform::PathError BrowserDatabase::toDeleteDownloadWith(const std::string &path) const
{
    // Each table is emptied on its own; if the first delete fails, the second still runs.
    return empty(path, {"delete from downloads", "delete from downloads_url_chains"});
}

// What the browser's own "clear history" removes: the visits and everything kept of them, then
// the pages.
platform::PathError BrowserDatabase::toDeleteHistoryWith(const std::string &path) const
{
    // The tables kept beside the visits are emptied before urls, the kind's own table, which comes
    // last.
    return inOneTransaction(path, {{"visits", "delete from visits"},
                                   {"visit_source", "delete from visit_source"},
                                   {"keyword_search_terms", "delete from keyword_search_terms"},
                                   {"segment_usage", "delete from segment_usage"},
                                   {"segments", "delete from segments"},
                                   {"content_annotations", "delete from content_annotations"},
                                   {"context_annotations", "delete from context_annotations"},
                                   {"visited_links", "delete from visited_links"},
                                   {nullptr, "delete from urls"}});
}

platform::PathError BrowserDatabase::toDeleteGoogleCookiesWith(const std::string &path) const
{
    return empty(path, {"delete from cookies"});
}

// The saved logins, and what is kept of each beside it (leaked-password marks, notes).
platform::PathError BrowserDatabase::toDeletePasswordWith(const std::string &path) const
{
    // logins is the kind's own table and is always emptied; the other three only where the
    // database has them.
    return inOneTransaction(path, {{nullptr, "delete from logins"},
                                   {"insecure_credentials", "delete from insecure_credentials"},
                                   {"compromised_credentials", "delete from compromised_credentials"},
                                   {"password_notes", "delete from password_notes"}});
}

platform::PathError BrowserDatabase::firefoxDeleteDownloadWith(const std::string &path) const
{
    return empty(path, {"delete from moz_annos"});
}

// The pages a bookmark or a keyword keeps stay, with their visits forgotten; every other page
// goes with its visits, what was typed to reach it and the sites no page is left of.
platform::PathError BrowserDatabase::firefoxDeleteHistoryWith(const std::string &path) const
{
    // The pages are pruned before the orphan annotations and origins go, because those two
    // subselects read the pages that are left. A bookmarked page stays, with visit_count 0 and no
    // last visit; an unkept page is deleted together with its annotations.
    return inOneTransaction(
        path,
        {{"moz_historyvisits", "delete from moz_historyvisits"},
         {"moz_inputhistory", "delete from moz_inputhistory"},
         {"moz_places_metadata", "delete from moz_places_metadata"},
         {"moz_places_metadata_search_queries", "delete from moz_places_metadata_search_queries"},
         {nullptr, "delete from moz_places where " FIREFOX_PAGE_OF_HISTORY_ONLY},
         {nullptr, "update moz_places set visit_count = 0, last_visit_date = null"
                   " where visit_count <> 0 or last_visit_date is not null"},
         {"moz_annos", "delete from moz_annos where place_id not in (select id from moz_places)"},
         {"moz_origins",
          "delete from moz_origins where id not in (select origin_id from moz_places where origin_id is not null)"}});
}

platform::PathError BrowserDatabase::operaDeleteDownloadWith(const std::string &path) const
{
    return empty(path, {"delete from downloads", "delete from downloads_url_chains"});
}

platform::PathError BrowserDatabase::operaDeleteHistoryWith(const std::string &path) const
{
    // Runs the same transaction as toDeleteHistoryWith on the same tables.
    return toDeleteHistoryWith(path);
}

platform::PathError BrowserDatabase::safariDeleteHistoryWith(const std::string &path) const
{
    // Run one by one: if history_items fails, history_visits is still emptied.
    return empty(path, {"delete from history_items", "delete from history_visits"});
}

int32_t BrowserDatabase::getGoogleDownloadItems(const std::string &path) const
{
    platform::logDebug("path:------" + QString::fromStdString(path));
    return count(path, "select count(*) from downloads");
}

int32_t BrowserDatabase::getGoogleHistoryItems(const std::string &path) const
{
    return count(path, "select count(*) from urls");
}

int32_t BrowserDatabase::getGoogleCookiesItems(const std::string &path) const
{
    return count(path, "select count(*) from cookies");
}

int32_t BrowserDatabase::getGooglePasswordItems(const std::string &path) const
{
    return count(path, "select count(*) from logins");
}

int32_t BrowserDatabase::getOperaDownloadItems(const std::string &path) const
{
    return count(path, "select count(*) from downloads");
}

int32_t BrowserDatabase::getOperaHistoryItems(const std::string &path) const
{
    return count(path, "select count(*) from urls");
}

int32_t BrowserDatabase::getSafariBrowsingHistoryItems(const std::string &path) const
{
    // Counts visits rather than items, so the value tracks what safariDeleteHistoryWith empties.
    return count(path, "select count(*) from history_visits");
}

int32_t BrowserDatabase::getFirefoxHistoryItems(const std::string &path) const
{
    // After firefoxDeleteHistoryWith the unkept pages are gone and the kept ones have visit_count
    // 0, so this count drops to 0.
    return count(path, "select count(*) from moz_places where visit_count > 0 or (" FIREFOX_PAGE_OF_HISTORY_ONLY ")");
}

int32_t BrowserDatabase::getFirefoxDownloadItems(const std::string &path) const
{
    // Counts the same table that firefoxDeleteDownloadWith empties in full.
    return count(path, "select count(*) from moz_annos");
}

int32_t BrowserDatabase::getFirefoxSignonItems(const std::string &path) const
{
    return count(path, "select count(*) from moz_logins");
}
