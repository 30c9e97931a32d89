#pragma once

#include <map>
#include <string>

// Small SQLite databases for tests: tables with one integer column and a given row count.
namespace sqlite_fixture {

// Creates (or extends) the database at `path` with each table holding its number of rows.
void make(const std::string &path, const std::map<std::string, int> &tables);
// The table's row count, or -1 when it cannot be read.
int rows(const std::string &path, const std::string &table);
// The first column of the first row of `sql`, or -1.
long long scalar(const std::string &path, const std::string &sql);

} // namespace sqlite_fixture
