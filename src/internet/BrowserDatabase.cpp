#include "internet/BrowserDatabase.h"

#include "platform/DisplayPath.h"
#include "platform/Fd.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"

#include <QObject>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

const QString openFailed = QString::fromUtf8("打开数据库失败！");

// Whether the database and the files SQLite opens beside it are regular files (or absent,
// for those beside it), looked at without blocking just before SQLite opens them.
bool regularFiles(const std::string &path)
{
    platform::Fd database(platform::openRegularFile(path));
    if (!database.ok())
        return false;
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        struct stat st {};
        if (lstat((path + suffix).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return false;
    }
    return true;
}

// Closes the connection on every way out, also the half-made one a failed open returns.
struct Connection {
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close(db); }
    bool open(const std::string &path, int flags)
    {
        if (!regularFiles(path)) {
            logFailure(path, QStringLiteral("a link, missing, or not a regular file"));
            return false;
        }
        if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
            logFailure(path, QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
        sqlite3_busy_timeout(db, BrowserDatabase::lockWaitMs);
        return true;
    }
    void logFailure(const std::string &path, const QString &why)
    {
        if (logOpenFailure)
            platform::log(openFailed + " " + platform::displayPath(path) + ": " + why);
    }
    bool logOpenFailure = true;
};

} // namespace

BrowserDatabase &BrowserDatabase::returnToGetDB()
{
    static BrowserDatabase shared;
    return shared;
}

bool BrowserDatabase::empty(const std::string &path, std::initializer_list<const char *> statements, QString *why) const
{
    Connection connection;
    if (!connection.open(path, SQLITE_OPEN_READWRITE)) {
        if (why)
            *why = QObject::tr("the database could not be opened");
        return false;
    }
    bool done = true;
    int index = 0;
    for (const char *text : statements) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(connection.db, text, -1, &statement, nullptr);
        if (sqlite3_step(statement) != SQLITE_DONE) {
            done = false;
            const QString error = QString::fromUtf8(sqlite3_errmsg(connection.db));
            const QString format = index == 0 ? "delete time error: %1" : "delete base error: %1";
            platform::log(format.arg(error));
            if (why)
                *why = why->isEmpty() ? error : *why + "; " + error;
        }
        sqlite3_finalize(statement);
        ++index;
    }
    return done;
}

int32_t BrowserDatabase::count(const std::string &path, const char *statement, bool logOpenFailure) const
{
    Connection connection;
    connection.logOpenFailure = logOpenFailure;
    if (!connection.open(path, SQLITE_OPEN_READONLY))
        return 0;
    sqlite3_stmt *prepared = nullptr;
    sqlite3_prepare_v2(connection.db, statement, -1, &prepared, nullptr);
    int32_t rows = 0;
    if (sqlite3_step(prepared) == SQLITE_ROW) {
        rows = sqlite3_column_int(prepared, 0);
        platform::logDebug(QString("------%1").arg(rows));
    }
    sqlite3_finalize(prepared);
    return rows;
}

bool BrowserDatabase::toDeleteDownloadWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from downloads", "delete from downloads_url_chains"}, why);
}

bool BrowserDatabase::toDeleteHistoryWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from urls"}, why);
}

bool BrowserDatabase::toDeleteGoogleCookiesWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from cookies"}, why);
}

bool BrowserDatabase::toDeletePasswordWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from logins"}, why);
}

bool BrowserDatabase::firefoxDeleteDownloadWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from moz_annos"}, why);
}

bool BrowserDatabase::firefoxDeleteHistoryWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from moz_historyvisits"}, why);
}

bool BrowserDatabase::firefoxDeletePasswordWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from moz_keywords"}, why);
}

bool BrowserDatabase::operaDeleteDownloadWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from downloads", "delete from downloads_url_chains"}, why);
}

bool BrowserDatabase::operaDeleteHistoryWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from urls", "delete from visits"}, why);
}

bool BrowserDatabase::operaDeletePasswordWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from keyword_search_terms"}, why);
}

bool BrowserDatabase::safariDeleteHistoryWith(const std::string &path, QString *why) const
{
    return empty(path, {"delete from history_items", "delete from history_visits"}, why);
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

int32_t BrowserDatabase::getOperaPasswordItems(const std::string &path) const
{
    return count(path, "select count(*) from keyword_search_terms", false);
}

int32_t BrowserDatabase::getSafariBrowsingHistoryItems(const std::string &path) const
{
    return count(path, "select count(*) from history_visits");
}
