#pragma once

#include "junk/JunkCleanerDeps.h"
#include "junk/JunkPageModel.h"
#include "support/Doubles.h"
#include "support/FakeFolders.h"
#include "support/TempTree.h"

#include <QStringList>

#include <atomic>
#include <functional>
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
    // path it was asked for. It outlives the workers that use it.
    struct FakeRemover : JunkRemover {
        platform::PathError remove(const platform::RemovalRoot &root, const std::string &path,
                                   const platform::ItemIdentity &seen, const platform::RemovalWatch &watch) override;

        std::mutex mutex;
        std::vector<std::string> asked;
        std::set<std::string> failing;
        std::atomic<bool> hold{false};
        std::atomic<int> running{0};
    };
    // The platform's services with the fake remover in place of the removal service.
    JunkCleanerDeps deps() const;

    // Scans and waits until the categories are there.
    static bool scan(JunkPageModel &model);
    // Cleans and waits until the clean is over.
    static bool clean(JunkPageModel &model);
    // The notices the model raises from here on, each as "<title>|<detail>".
    static std::shared_ptr<QStringList> recordNotices(JunkPageModel &model);

    std::string cache(const std::string &name) const { return fake.roots.cacheHome + "/" + name; }
    std::string trash(const std::string &name) const { return fake.roots.dataHome + "/Trash/files/" + name; }

    ServicesScope scope;
    TempTree tree;
    FakeFolders fake{tree};
    std::shared_ptr<FakeRemover> remover = std::make_shared<FakeRemover>();
};

// A scanner of the fixture home whose first ask for a category's folders waits until the test
// opens the gate.
struct GatedScanner {
    GatedScanner();

    struct Gate {
        std::atomic<int> asks{0};
        std::atomic<bool> open{false};
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::shared_ptr<JunkScanner> scanner;
};

// Generous: the hostile trees hold 100,000 nested folders.
bool waitUntil(const std::function<bool()> &done, int ms = 30000);
