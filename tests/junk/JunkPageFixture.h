#pragma once

#include "junk/JunkScanner.h"
#include "junk/JunkCleanerPage.h"
#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/TempTree.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// A fixture home for the Junk Cleaner: two cache items (1500 and 500 bytes), a 1-byte backup,
// one trash entry; the other categories have nothing.
class JunkPageFixture {
public:
    JunkPageFixture();

    // A remover that fails the paths in `failing`, waits while `hold` is set, and keeps every
    // path it was asked for. It outlives the page's workers.
    struct FakeRemover {
        std::mutex mutex;
        std::vector<std::string> asked;
        std::set<std::string> failing;
        std::atomic<bool> hold{false};
        std::atomic<int> running{0};
    };
    void useFakeRemover(JunkCleanerPage &page);

    // Scans and waits until the rows are there.
    bool scan(JunkCleanerPage &page);
    // Cleans and waits until the page allows navigation again.
    bool clean(JunkCleanerPage &page);

    std::string cache(const std::string &name) const { return fake.roots.cacheHome + "/" + name; }
    std::string trash(const std::string &name) const { return fake.roots.dataHome + "/Trash/files/" + name; }

    ServicesScope scope;
    TempTree tree;
    FakeFolders fake{tree};
    JunkScanner scanner;
    std::shared_ptr<FakeRemover> remover = std::make_shared<FakeRemover>();
};

// Generous: the hostile trees hold 100,000 nested folders.
bool waitUntil(const std::function<bool()> &done, int ms = 30000);
