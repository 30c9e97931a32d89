#pragma once

#include "platform/ItemRemover.h"
#include "platform/PathError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BrowserDatabase;

// What one data kind of one browser names on disk, how its value is read and how it is
// cleaned. Made by KindRules; the scan adds what it saw of each item to remove.
struct KindTarget {
    enum class Measure {
        None,          // no value: the empty text
        Bytes,         // the sizes of `paths` added up
        Rows,          // the rows counted in `databases`, plus one per existing path
        PlistEntries,  // the elements of "DownloadHistory" in the property list paths[0]
        FolderEntries, // the entries of the folders in `paths` added up
        Logins,        // the saved logins of Firefox's logins.json (else its backup), plus the
                       // rows counted in `databases`
    };
    Measure measure = Measure::None;
    std::vector<std::string> paths;
    bool removesPaths = false;          // cleaning removes `paths`
    std::vector<std::string> databases; // each one that exists is counted and emptied
    int32_t (BrowserDatabase::*count)(const std::string &) const = nullptr;
    platform::PathError (BrowserDatabase::*empty)(const std::string &) const = nullptr;
    bool plural = false;                // "%d Items" also for 0
    std::optional<QString> emptiedText; // none: cleaning leaves the kind as it is
    // The profiles the kind covers, as shown, and those it leaves, each "<folder>: <why>".
    QStringList profiles;
    QStringList refused;
    // The link a running browser keeps in the folder it holds (Firefox's profile "lock",
    // the Chromium family's "SingletonLock"); empty when the kind has none.
    std::string lockFolder;
    std::string lockLink;

    // Filled by the scan: the items to remove as they were seen, below the user's home.
    struct Item {
        std::string path;
        platform::ItemIdentity identity;
    };
    std::vector<Item> seen;
    bool unreachable = false; // an item is there but not reachable below the home without a link
    std::shared_ptr<const platform::RemovalRoot> root;
};

// A lock a running browser keeps in the folder it holds, and the browser it belongs to.
struct ProfileLock {
    QString browser;
    std::string folder;
    std::string link;
};
