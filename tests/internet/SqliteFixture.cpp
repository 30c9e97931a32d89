/*
 * Builds and reads small SQLite databases for tests. make creates any missing parent folders,
 * opens or creates the file, and runs one begin…commit script that creates each named table with a
 * single integer id column and fills it with the ids 1 through its count. scalar opens the file
 * read-only and returns the first column of the first row of a query, or -1. rows counts a table
 * through scalar, so it also yields -1 when the file or table cannot be read.
 */
#include "SqliteFixture.h"

#include <sqlite3.h>

#include <filesystem>

#include <stdexcept>

namespace sqlite_fixture {

void make(const std::string &path, const std::map<std::string, int> &tables)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3 *db = nullptr;
    // SQLite may hand back a handle even when the open fails, so it is closed before throwing.
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot make " + path);
    }
    std::string script = "begin;";
    for (const auto &[table, count] : tables) {
        // Test-only names from the test's own table; never outside input.
        script += "create table " + table + " (id integer);";
        // A count of 3 makes the recursive CTE yield 1, 2, 3, so the table gets those three ids. A
        // zero or negative count leaves the table empty.
        if (count > 0)
            script += "with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                      + std::to_string(count) + ") insert into " + table + " select i from n;";
    }
    script += "commit;";
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    // The handle is closed before rc is checked, so it is released on both the success and the
    // failure path.
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot fill " + path);
}

long long scalar(const std::string &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    // -1 remains the answer when the file won't open, the SQL won't prepare, or the query returns
    // no row.
    long long result = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            result = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

int rows(const std::string &path, const std::string &table)
{
    // The 64-bit count is narrowed to int, and -1 passes through unchanged.
    return int(scalar(path, "select count(*) from " + table));
}

} // namespace sqlite_fixture
