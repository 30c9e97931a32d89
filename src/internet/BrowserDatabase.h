#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>

// Every SQL statement of Internet Cleanup: one operation per browser, data kind and
// direction. Each call opens the database at `path` (bytes as the file system gave them),
// runs its fixed statements and closes it again; nothing is kept between calls, so calls
// from several threads need no lock. Only a regular file is opened: a link at the database's
// own name is not followed, and a FIFO or device there (or beside it, where SQLite keeps its
// journal) is refused without blocking.
class BrowserDatabase {
public:
    static BrowserDatabase &returnToGetDB();

    // Emptying: the file is opened for writing but never created. true when every statement
    // ran to its end, and `why` hears what failed. The history and password operations run
    // their statements in one transaction (all or nothing, a table the database lacks passed
    // over where it is not the kind's own); the others one by one, a statement that fails
    // leaving its table as it was while the next still runs.
    bool toDeleteDownloadWith(const std::string &path, QString *why = nullptr) const;
    bool toDeleteHistoryWith(const std::string &path, QString *why = nullptr) const;
    bool toDeleteGoogleCookiesWith(const std::string &path, QString *why = nullptr) const;
    bool toDeletePasswordWith(const std::string &path, QString *why = nullptr) const;
    bool firefoxDeleteDownloadWith(const std::string &path, QString *why = nullptr) const;
    bool firefoxDeleteHistoryWith(const std::string &path, QString *why = nullptr) const;
    bool operaDeleteDownloadWith(const std::string &path, QString *why = nullptr) const;
    bool operaDeleteHistoryWith(const std::string &path, QString *why = nullptr) const;
    bool safariDeleteHistoryWith(const std::string &path, QString *why = nullptr) const;

    // Counting: the file is opened read-only. 0 when it cannot be opened or read.
    int32_t getGoogleDownloadItems(const std::string &path) const;
    int32_t getGoogleHistoryItems(const std::string &path) const;
    int32_t getGoogleCookiesItems(const std::string &path) const;
    int32_t getGooglePasswordItems(const std::string &path) const;
    int32_t getOperaDownloadItems(const std::string &path) const;
    int32_t getOperaHistoryItems(const std::string &path) const;
    int32_t getSafariBrowsingHistoryItems(const std::string &path) const;
    // Firefox: the pages history holds (visited, or kept by nothing but history), the
    // download annotations, and the logins of the old signons.sqlite.
    int32_t getFirefoxHistoryItems(const std::string &path) const;
    int32_t getFirefoxDownloadItems(const std::string &path) const;
    int32_t getFirefoxSignonItems(const std::string &path) const;

    // How long a statement waits for a browser's lock before it fails.
    static constexpr int lockWaitMs = 200;

private:
    BrowserDatabase() = default;
    bool empty(const std::string &path, std::initializer_list<const char *> statements, QString *why) const;
    struct Statement {
        const char *onlyWith; // the table without which the statement is passed over; null: none
        const char *text;
    };
    bool inOneTransaction(const std::string &path, std::initializer_list<Statement> statements, QString *why) const;
    int32_t count(const std::string &path, const char *statement) const;
};
