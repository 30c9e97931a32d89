/*
 * Builds browser profile files for tests, with real-looking tables and rows. Each SQLite generator
 * puts its schema in a raw string, appends INSERT statements sized by its count arguments and
 * passes the whole text to run(). run() creates the parent folders, opens or creates the database
 * and executes everything as one transaction. Repeated rows come from upTo(), a recursive common
 * table expression whose rows n are read by each INSERT ... SELECT ... FROM n. firefoxLogins
 * instead writes its JSON and a zero-filled companion file with streams, and SQLite failures
 * become std::runtime_error naming the path.
 */
#include "BrowserDataFixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace browser_data {

namespace {

// Precondition: the file must not already hold these tables. The scripts use plain CREATE TABLE,
// so a second call on one path fails with SQLite's table-exists error.
void run(const std::string &path, const std::string &script)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3 *db = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so the handle is closed before
    // throwing; closing a null handle does nothing.
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot make " + path);
    }
    char *error = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first error, so commit is never
    // run; closing a connection with an open transaction rolls it back, and a failed script leaves
    // no rows.
    const int rc = sqlite3_exec(db, ("begin;" + script + "commit;").c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, so the throw below never reads freed
    // memory.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot fill " + path + ": " + message);
}

// "with recursive n(i) …" numbering 1..count, for inserts of many rows.
std::string upTo(int count)
{
    // The anchor row 1 is always produced, and each step adds one while i is below count. So
    // upTo(3) yields i = 1, 2, 3, and any count of 1 or less yields the single row 1; the trailing
    // space lets the caller append its INSERT straight after.
    return "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(count) + ") ";
}

} // namespace

// Because upTo always yields row 1, a pages value below 1 still creates page 1, which the single
// rows for place 1 further down refer to; ids in bookmarked and keyworded name these page ids.
void firefoxPlaces(const std::string &path, int pages, const std::vector<int> &bookmarked, int keyworded)
{
    std::string script = R"(
CREATE TABLE moz_origins ( id INTEGER PRIMARY KEY, prefix TEXT NOT NULL, host TEXT NOT NULL, frecency INTEGER NOT NULL, recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0, UNIQUE (prefix, host) );
CREATE TABLE moz_places (   id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER , guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL , description TEXT, preview_image_url TEXT, site_name TEXT, origin_id INTEGER REFERENCES moz_origins(id), recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);
CREATE TABLE moz_historyvisits (  id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, visit_date INTEGER, visit_type INTEGER, session INTEGER, source INTEGER DEFAULT 0 NOT NULL, triggeringPlaceId INTEGER);
CREATE TABLE moz_inputhistory (  place_id INTEGER NOT NULL, input LONGVARCHAR NOT NULL, use_count INTEGER, PRIMARY KEY (place_id, input));
CREATE TABLE moz_bookmarks (  id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, parent INTEGER, position INTEGER, title LONGVARCHAR, keyword_id INTEGER, folder_type TEXT, dateAdded INTEGER, lastModified INTEGER, guid TEXT, syncStatus INTEGER NOT NULL DEFAULT 0, syncChangeCounter INTEGER NOT NULL DEFAULT 1);
CREATE TABLE moz_bookmarks_deleted (  guid TEXT PRIMARY KEY, dateRemoved INTEGER NOT NULL DEFAULT 0);
CREATE TABLE moz_keywords (  id INTEGER PRIMARY KEY AUTOINCREMENT, keyword TEXT UNIQUE, place_id INTEGER, post_data TEXT);
CREATE TABLE moz_anno_attributes (  id INTEGER PRIMARY KEY, name VARCHAR(32) UNIQUE NOT NULL);
CREATE TABLE moz_annos (  id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, anno_attribute_id INTEGER, content LONGVARCHAR, flags INTEGER DEFAULT 0, expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0, dateAdded INTEGER DEFAULT 0, lastModified INTEGER DEFAULT 0);
CREATE TABLE moz_items_annos (  id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL, anno_attribute_id INTEGER, content LONGVARCHAR, flags INTEGER DEFAULT 0, expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0, dateAdded INTEGER DEFAULT 0, lastModified INTEGER DEFAULT 0);
CREATE TABLE moz_meta (key TEXT PRIMARY KEY, value NOT NULL) WITHOUT ROWID ;
CREATE TABLE moz_places_metadata (id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, referrer_place_id INTEGER, created_at INTEGER NOT NULL DEFAULT 0, updated_at INTEGER NOT NULL DEFAULT 0, total_view_time INTEGER NOT NULL DEFAULT 0, typing_time INTEGER NOT NULL DEFAULT 0, key_presses INTEGER NOT NULL DEFAULT 0, scrolling_time INTEGER NOT NULL DEFAULT 0, scrolling_distance INTEGER NOT NULL DEFAULT 0, document_type INTEGER NOT NULL DEFAULT 0, search_query_id INTEGER, FOREIGN KEY (place_id) REFERENCES moz_places(id) ON DELETE CASCADE, FOREIGN KEY (referrer_place_id) REFERENCES moz_places(id) ON DELETE CASCADE, FOREIGN KEY(search_query_id) REFERENCES moz_places_metadata_search_queries(id) ON DELETE CASCADE CHECK(place_id != referrer_place_id) );
CREATE TABLE moz_places_metadata_search_queries ( id INTEGER PRIMARY KEY, terms TEXT NOT NULL UNIQUE );
CREATE UNIQUE INDEX moz_places_url_uniqueindex ON moz_places (url);
INSERT INTO moz_meta VALUES ('origin_frecency_count', 2);
INSERT INTO moz_origins VALUES (1, 'https://', 'example.org', 100, 0, NULL, 0), (2, 'https://', 'news.example.com', 50, 0, NULL, 0);
INSERT INTO moz_anno_attributes VALUES (1, 'downloads/destinationFileURI'), (2, 'downloads/metaData');
INSERT INTO moz_bookmarks (id, type, fk, parent, position, title, guid) VALUES (1, 2, NULL, 0, 0, '', 'root________'), (2, 2, NULL, 1, 0, 'menu', 'menu________'), (3, 2, NULL, 1, 1, 'toolbar', 'toolbar_____');
)";
    // Pages get ids 1..pages, each with its own url, title and guid. origin_id is 1 + i % 2, so
    // odd pages (i = 1 gives 2) point to origin 2 and even pages to origin 1, both inserted by the
    // schema script.
    script += upTo(pages)
              + "INSERT INTO moz_places (id, url, title, rev_host, visit_count, last_visit_date, guid, origin_id) "
                "SELECT i, 'https://example.org/page/' || i, 'Page ' || i, 'gro.elpmaxe.', 2, 1765000000000000 + i, "
                "'guid' || i, 1 + i % 2 FROM n;";
    // UNION ALL gives two visits per page, so pages = 3 makes 6 visits: one of type 1 and one of
    // type 2 per page, the second with a date 500000 higher. Visit ids come from the INTEGER
    // PRIMARY KEY.
    script += upTo(pages)
              + "INSERT INTO moz_historyvisits (place_id, visit_date, visit_type, session) "
                "SELECT i, 1765000000000000 + i, 1, 0 FROM n UNION ALL SELECT i, 1765000000500000 + i, 2, 0 FROM n;";
    // Typed input, an interaction record with its search query, and two annotations (one per
    // attribute inserted earlier) all belong to place 1.
    script += "INSERT INTO moz_inputhistory VALUES (1, 'exa', 1.0);"
              "INSERT INTO moz_places_metadata_search_queries VALUES (1, 'weather');"
              "INSERT INTO moz_places_metadata (place_id, created_at, updated_at, total_view_time, search_query_id) "
              "VALUES (1, 1, 2, 3000, 1);"
              "INSERT INTO moz_annos (place_id, anno_attribute_id, content) VALUES "
              "(1, 1, 'file:///home/u/Downloads/report.pdf'), (1, 2, '{\"state\":1}');";
    // position numbers the bookmarks in the order given, under parent 3, the toolbar folder of the
    // schema script, and each bookmark raises its page's foreign_count. So bookmarked = {3, 5}
    // gives positions 0 and 1, guids bm3 and bm5, and foreign_count 1 on places 3 and 5; a
    // repeated id gets a second row and a count of 2.
    int position = 0;
    for (int page : bookmarked)
        script += "INSERT INTO moz_bookmarks (type, fk, parent, position, title, guid) VALUES (1, "
                  + std::to_string(page) + ", 3, " + std::to_string(position++) + ", 'Bookmark', 'bm"
                  + std::to_string(page) + "');"
                  + "UPDATE moz_places SET foreign_count = foreign_count + 1 WHERE id = " + std::to_string(page) + ";";
    // A keyworded of 0 adds no keyword; otherwise one keyword 'w' points at that place, and,
    // unlike with bookmarks, its foreign_count is left as it is.
    if (keyworded)
        script += "INSERT INTO moz_keywords (keyword, place_id) VALUES ('w', " + std::to_string(keyworded) + ");";
    run(path, script);
}

// logins = 2 yields ids 1 and 2, with a comma only before the second entry, and nextId 3; logins =
// 0 yields an empty logins array with nextId 1.
void firefoxLogins(const std::string &profile, int logins)
{
    // Unlike run(), this creates the profile folder itself, not only a parent, because both files
    // go inside it.
    std::filesystem::create_directories(profile);
    std::ofstream out(profile + "/logins.json");
    out << R"({"nextId":)" << logins + 1 << R"(,"logins":[)";
    for (int i = 1; i <= logins; ++i)
        out << (i > 1 ? "," : "") << R"({"id":)" << i << R"(,"hostname":"https://site)" << i
            << R"(.example","httpRealm":null,"formSubmitURL":"https://site)" << i
            << R"(.example","usernameField":"user","passwordField":"pass","encryptedUsername":"MDoEEPgAAAA=",)"
            << R"("encryptedPassword":"MEIEEPgAAAA=","guid":"{0000000)" << i
            << R"(-aaaa-bbbb-cccc-000000000000}","encType":1,"timeCreated":1765000000000,"timeLastUsed":1765000000000,)"
            << R"("timePasswordChanged":1765000000000,"timesUsed":1})";
    out << R"(],"potentiallyVulnerablePasswords":[],"dismissedBreachAlertsByLoginGUID":{},"version":3})";
    // key4.db is only a file of 294912 zero bytes beside logins.json, not a database. The
    // temporary stream closes it at the end of this statement, while out is flushed and closed
    // when the function returns.
    std::ofstream(profile + "/key4.db") << std::string(294912, '\0');
}

// Both blocks are guarded by a positive count because upTo would otherwise still make row 1; with
// pages and downloads both 0, the file holds only the schema and the two meta rows.
void chromiumHistory(const std::string &path, int pages, int downloads)
{
    std::string script = R"(
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title LONGVARCHAR,visit_count INTEGER DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT NULL,last_visit_time INTEGER NOT NULL,hidden INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE visits(id INTEGER PRIMARY KEY AUTOINCREMENT,url INTEGER NOT NULL,visit_time INTEGER NOT NULL,from_visit INTEGER,external_referrer_url TEXT,transition INTEGER DEFAULT 0 NOT NULL,segment_id INTEGER,visit_duration INTEGER DEFAULT 0 NOT NULL,incremented_omnibox_typed_score BOOLEAN DEFAULT FALSE NOT NULL,opener_visit INTEGER,originator_cache_guid TEXT,originator_visit_id INTEGER,originator_from_visit INTEGER,originator_opener_visit INTEGER,is_known_to_sync BOOLEAN DEFAULT FALSE NOT NULL,consider_for_ntp_most_visited BOOLEAN DEFAULT FALSE NOT NULL,visited_link_id INTEGER DEFAULT 0 NOT NULL,app_id TEXT);
CREATE TABLE visit_source(id INTEGER PRIMARY KEY,source INTEGER NOT NULL);
CREATE TABLE keyword_search_terms (keyword_id INTEGER NOT NULL,url_id INTEGER NOT NULL,term LONGVARCHAR NOT NULL,normalized_term LONGVARCHAR NOT NULL);
CREATE TABLE segments (id INTEGER PRIMARY KEY,name VARCHAR,url_id INTEGER NON NULL);
CREATE TABLE segment_usage (id INTEGER PRIMARY KEY,segment_id INTEGER NOT NULL,time_slot INTEGER NOT NULL,visit_count INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE downloads (id INTEGER PRIMARY KEY,guid VARCHAR NOT NULL,current_path LONGVARCHAR NOT NULL,target_path LONGVARCHAR NOT NULL,start_time INTEGER NOT NULL,received_bytes INTEGER NOT NULL,total_bytes INTEGER NOT NULL,state INTEGER NOT NULL,danger_type INTEGER NOT NULL,interrupt_reason INTEGER NOT NULL,hash BLOB NOT NULL,end_time INTEGER NOT NULL,opened INTEGER NOT NULL,last_access_time INTEGER NOT NULL,transient INTEGER NOT NULL,referrer VARCHAR NOT NULL,site_url VARCHAR NOT NULL,embedder_download_data VARCHAR NOT NULL,tab_url VARCHAR NOT NULL,tab_referrer_url VARCHAR NOT NULL,http_method VARCHAR NOT NULL,by_ext_id VARCHAR NOT NULL,by_ext_name VARCHAR NOT NULL,by_web_app_id VARCHAR NOT NULL,etag VARCHAR NOT NULL,last_modified VARCHAR NOT NULL,mime_type VARCHAR(255) NOT NULL,original_mime_type VARCHAR(255) NOT NULL);
CREATE TABLE downloads_url_chains (id INTEGER NOT NULL,chain_index INTEGER NOT NULL,url LONGVARCHAR NOT NULL, PRIMARY KEY (id, chain_index) );
INSERT INTO meta VALUES ('version', '69'), ('last_compatible_version', '16');
)";
    if (pages > 0) {
        script += upTo(pages)
                  + "INSERT INTO urls (id, url, title, visit_count, last_visit_time) "
                    "SELECT i, 'https://example.org/' || i, 'Page ' || i, 2, 13400000000000000 + i FROM n;";
        // Each url gets two visits through UNION ALL, each with its own transition value and
        // segment 1, so pages = 4 makes 8 visits.
        script += upTo(pages)
                  + "INSERT INTO visits (url, visit_time, transition, segment_id) "
                    "SELECT i, 13400000000000000 + i, 805306368, 1 FROM n UNION ALL "
                    "SELECT i, 13400000000500000 + i, 805306376, 1 FROM n;";
        // The search term, segment, segment usage and visit source each point at url 1 or id 1,
        // which exist because pages is positive here.
        script += "INSERT INTO keyword_search_terms VALUES (2, 1, 'Weather', 'weather');"
                  "INSERT INTO segments VALUES (1, 'http://example.org/', 1);"
                  "INSERT INTO segment_usage VALUES (1, 1, 13400000000000000, 2);"
                  "INSERT INTO visit_source VALUES (1, 0);";
    }
    if (downloads > 0) {
        // There is no column list, so the values follow the downloads table's 28 columns in order.
        // Each download i gets guid-i and the same current and target path, with received_bytes
        // equal to total_bytes at 10.
        script +=
            upTo(downloads)
            + "INSERT INTO downloads SELECT i, 'guid-' || i, '/home/u/Downloads/f' || i, '/home/u/Downloads/f' || i, "
              "1, 10, 10, 1, 0, 0, x'', 2, 0, 0, 0, '', '', '', '', '', 'GET', '', '', '', '', '', "
              "'application/pdf', 'application/pdf' FROM n;";
        // Each download gets exactly one url chain entry, with chain_index 0, keyed by the same
        // id.
        script +=
            upTo(downloads) + "INSERT INTO downloads_url_chains SELECT i, 0, 'https://example.org/f' || i FROM n;";
    }
    run(path, script);
}

// Logins get AUTOINCREMENT ids from 1 in the new table, and both the insecure_credentials row and
// the note name parent_id 1, so they attach to the first login. logins = 3 gives 3 logins, one
// mark and one note.
void chromiumLogins(const std::string &path, int logins)
{
    std::string script = R"(
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
CREATE TABLE logins (origin_url VARCHAR NOT NULL, action_url VARCHAR, username_element VARCHAR, username_value VARCHAR, password_element VARCHAR, password_value BLOB, submit_element VARCHAR, signon_realm VARCHAR NOT NULL, date_created INTEGER NOT NULL, blacklisted_by_user INTEGER NOT NULL, scheme INTEGER NOT NULL, password_type INTEGER, times_used INTEGER, form_data BLOB, display_name VARCHAR, icon_url VARCHAR, federation_url VARCHAR, skip_zero_click INTEGER, generation_upload_status INTEGER, possible_username_pairs BLOB, id INTEGER PRIMARY KEY AUTOINCREMENT, date_last_used INTEGER NOT NULL DEFAULT 0, moving_blocked_for BLOB, date_password_modified INTEGER NOT NULL DEFAULT 0, sender_email VARCHAR, sender_name VARCHAR, date_received INTEGER, sharing_notification_displayed INTEGER NOT NULL DEFAULT 0, keychain_identifier BLOB, sender_profile_image_url VARCHAR, date_last_filled INTEGER NOT NULL DEFAULT 0, UNIQUE (origin_url, username_element, username_value, password_element, signon_realm));
CREATE TABLE insecure_credentials (parent_id INTEGER REFERENCES logins ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED, insecurity_type INTEGER NOT NULL, create_time INTEGER NOT NULL, is_muted INTEGER NOT NULL DEFAULT 0, trigger_notification_from_backend INTEGER NOT NULL DEFAULT 0, UNIQUE (parent_id, insecurity_type));
CREATE TABLE password_notes (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, parent_id INTEGER NOT NULL REFERENCES logins ON UPDATE CASCADE ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED, key VARCHAR NOT NULL, value BLOB, date_created INTEGER NOT NULL, confidential INTEGER, UNIQUE (parent_id, key));
CREATE TABLE stats (origin_domain VARCHAR NOT NULL, username_value VARCHAR, dismissal_count INTEGER, update_time INTEGER NOT NULL, UNIQUE(origin_domain, username_value));
INSERT INTO meta VALUES ('version', '40');
)";
    // The positive count also keeps the mark and the note out, since with no logins there would be
    // no parent 1.
    if (logins > 0)
        script += upTo(logins)
                  + "INSERT INTO logins (origin_url, username_value, password_value, signon_realm, date_created, "
                    "blacklisted_by_user, scheme) SELECT 'https://site' || i || '.example/', 'user', x'763130aabbcc', "
                    "'https://site' || i || '.example/', 13400000000000000, 0, 0 FROM n;"
                    "INSERT INTO insecure_credentials VALUES (1, 0, 13400000000000000, 0, 0);"
                    "INSERT INTO password_notes (parent_id, key, value, date_created) VALUES (1, 'note', x'00', 1);";
    run(path, script);
}

void chromiumCookies(const std::string &path, int cookies)
{
    std::string script = R"(
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
CREATE TABLE cookies(creation_utc INTEGER NOT NULL,host_key TEXT NOT NULL,top_frame_site_key TEXT NOT NULL,name TEXT NOT NULL,value TEXT NOT NULL,encrypted_value BLOB NOT NULL,path TEXT NOT NULL,expires_utc INTEGER NOT NULL,is_secure INTEGER NOT NULL,is_httponly INTEGER NOT NULL,last_access_utc INTEGER NOT NULL,has_expires INTEGER NOT NULL,is_persistent INTEGER NOT NULL,priority INTEGER NOT NULL,samesite INTEGER NOT NULL,source_scheme INTEGER NOT NULL,source_port INTEGER NOT NULL,last_update_utc INTEGER NOT NULL,source_type INTEGER NOT NULL,has_cross_site_ancestor INTEGER NOT NULL);
INSERT INTO meta VALUES ('version', '24');
)";
    // Cookie names run c1..cN on one host, with an empty value and the same encrypted blob. The
    // INSERT lists no columns, so its 20 values follow the table's 20 columns in order, and
    // cookies = 0 leaves the table empty.
    if (cookies > 0)
        script += upTo(cookies)
                  + "INSERT INTO cookies SELECT 13400000000000000 + i, '.example.org', '', 'c' || i, '', x'7631', '/', "
                    "0, 1, 1, 0, 1, 1, 1, 0, 2, 443, 0, 0, 0 FROM n;";
    run(path, script);
}

} // namespace browser_data
