#pragma once

#include "internet/BrowserNode.h"
#include "internet/InternetCleanupDeps.h"
#include "internet/KindRules.h"

#include <QStringList>

#include <functional>
#include <string>

// The cleaning walk over the browser list: every ticked kind of every ticked browser is
// emptied or removed; a kind that is fully cleaned shows its emptied text and is unticked,
// one that is not keeps its tick, shows what is left and says why. Safari is left alone, with
// a notice, while the user's Safari library folder cannot be written; so is a browser that is
// still running, its kinds ticked.
class BrowserCleaner {
public:
    // Uses the deps' write check and Safari notice.
    BrowserCleaner(KindRules rules, const InternetCleanupDeps &deps);

    // The lines of the notice that tells what was left and why; empty when all was cleaned.
    QStringList cleanBrowserFiles(BrowserList &browsers, const QStringList &stillRunning = {}) const;
    // Cleans one kind; false when something of it is left, its `failure` saying why.
    bool cleanKind(BrowserNode &kind) const;

private:
    KindRules rules_;
    std::function<bool(const std::string &folder)> writable_;
    std::function<void()> safariNotice_;
};
