#pragma once

#include "internet/BrowserScan.h"

#include "support/TempTree.h"

#include <string>

// A user "u" whose home holds data of all four browsers, in databases shaped like theirs, and an applications folder
// with one desktop entry (or .app folder) per browser. The databases are real SQLite files.
class BrowserFixture {
public:
    // Without data: the applications only, for tests of what happens around a scan.
    explicit BrowserFixture(bool withData = true);

    TempTree tree;
    std::string home;         // <tree>/home/u
    std::string applications; // <tree>/apps

    // The shipped path list, this home and the applications folder; no running applications,
    // and none asked about.
    InternetCleanupDeps deps() const;
    std::string at(const std::string &relative) const { return home + "/" + relative; }
    // A desktop entry of an application of that name in the applications folder, starting
    // `program` (by default a program of its name that is nowhere).
    void entry(const std::string &relative, const std::string &name, const std::string &program = {}) const;
};

// The node of that name, or null.
BrowserNode *findNode(const BrowserList &list, const QString &name);
BrowserNode *findKind(const BrowserNode &browser, const QString &kind);
