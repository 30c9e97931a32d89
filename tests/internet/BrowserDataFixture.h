#pragma once

#include <string>
#include <vector>

// Browser databases with the tables and columns the browsers themselves create, filled with
// a few rows of plausible data.
namespace browser_data {

// Firefox's places.sqlite: `pages` pages (ids 1..pages), each visited twice, with sites,
// typed input, interaction records and download annotations; the pages in `bookmarked` have
// a bookmark, the page `keyworded` (0: none) a keyword.
void firefoxPlaces(const std::string &path, int pages, const std::vector<int> &bookmarked, int keyworded = 0);
// Firefox's logins.json with `logins` saved logins (and its key database beside it).
void firefoxLogins(const std::string &profile, int logins);

// The Chromium family's History: `pages` urls with two visits each, a search, a most-visited
// segment and `downloads` downloads.
void chromiumHistory(const std::string &path, int pages, int downloads = 0);
// "Login Data" with `logins` saved logins, a leaked-password mark and a note.
void chromiumLogins(const std::string &path, int logins);
void chromiumCookies(const std::string &path, int cookies);

} // namespace browser_data
