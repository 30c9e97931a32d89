#include "SqliteFixture.h"

#include <sqlite3.h>

#include <filesystem>

#include <stdexcept>

namespace sqlite_fixture {

void make(const std::string &path, const std::map<std::string, int> &tables)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot make " + path);
    }
    std::string script = "begin;";
    for (const auto &[table, count] : tables) {
        // Test-only names from the test's own table; never outside input.
        script += "create table " + table + " (id integer);";
        if (count > 0)
            script += "with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                      + std::to_string(count) + ") insert into " + table + " select i from n;";
    }
    script += "commit;";
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot fill " + path);
}

int rows(const std::string &path, const std::string &table)
{
    sqlite3 *db = nullptr;
    int result = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const std::string text = "select count(*) from " + table;
        if (sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            result = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

} // namespace sqlite_fixture
