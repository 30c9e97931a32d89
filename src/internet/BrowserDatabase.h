#pragma once

#include "platform/PathError.h"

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

    // Emptying: the file is opened for writing but never created. Empty when every statement
    // ran to its end, else SQLite's words at the database (those of each statement that
    // failed, joined). The history and password operations run their statements in one
    // transaction (all or nothing, a table the database lacks passed over where it is not the
    // kind's own); the others one by one, a statement that fails leaving its table as it was
    // while the next still runs.
    platform::PathError toDeleteDownloadWith(const std::string &path) const;
    platform::PathError toDeleteHistoryWith(const std::string &path) const;
    platform::PathError toDeleteGoogleCookiesWith(const std::string &path) const;
    platform::PathError toDeletePasswordWith(const std::string &path) const;
    platform::PathError firefoxDeleteDownloadWith(const std::string &path) const;
    platform::PathError firefoxDeleteHistoryWith(const std::string &path) const;
    platform::PathError operaDeleteDownloadWith(const std::string &path) const;
    platform::PathError operaDeleteHistoryWith(const std::string &path) const;
    platform::PathError safariDeleteHistoryWith(const std::string &path) const;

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
    platform::PathError empty(const std::string &path, std::initializer_list<const char *> statements) const;
    struct Statement {
        const char *onlyWith; // the table without which the statement is passed over; null: none
        const char *text;
    };
    platform::PathError inOneTransaction(const std::string &path, std::initializer_list<Statement> statements) const;
    int32_t count(const std::string &path, const char *statement) const;
};
