#pragma once

#include "internet/BrowserNode.h"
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
    struct Seams {
        std::function<bool(const std::string &folder)> writable; // access(W_OK) by default
        std::function<void()> safariNotice;
    };

    BrowserCleaner(KindRules rules, Seams seams);

    // The lines of the notice that tells what was left and why; empty when all was cleaned.
    QStringList cleanBrowserFiles(BrowserList &browsers, const QStringList &stillRunning = {}) const;
    // Cleans one kind; false when something of it is left, its `failure` saying why.
    bool cleanKind(BrowserNode &kind) const;

private:
    KindRules rules_;
    Seams seams_;
};
