#pragma once

#include "internet/BrowserNode.h"
#include "internet/InternetCleanupDeps.h"
#include "internet/KindRules.h"

#include <QStringList>

#include <functional>
#include <set>
#include <string>

// The cleaning walk over the browser list: every ticked kind of every ticked browser is
// emptied or removed; a kind that is fully cleaned shows what is left (its emptied text when
// nothing is) and is unticked, one that is not keeps its tick, shows what is left and says
// why. Safari is left alone, with a notice, while the user's Safari library folder cannot be
// written. A profile that a running browser holds is cleaned through no row, and a profile
// that two rows cover is cleaned once.
class BrowserCleaner {
public:
    // Uses the deps' write check, Safari notice and lock holders.
    BrowserCleaner(KindRules rules, const InternetCleanupDeps &deps);

    // The lines of the notice that tells what was left and why; empty when all was cleaned.
    // `stillRunning` names the browsers that were asked to end and did not.
    QStringList cleanBrowserFiles(BrowserList &browsers, const QStringList &stillRunning = {}) const;
    // Cleans one kind; false when something of it is left, its `failure` saying why.
    bool cleanKind(BrowserNode &kind) const;

private:
    bool held(const KindTarget &target) const;
    // What cleaning the target left and why, for the user: the databases not emptied, what
    // the scan could not reach, the items not removed; empty when nothing was left.
    static QString whyLeft(const KindTarget &target, const std::vector<platform::PathError> &errors);
    void showWhatIsLeft(BrowserNode &kind) const;

    KindRules rules_;
    std::function<bool(const std::string &folder)> writable_;
    std::function<void()> safariNotice_;
    std::function<std::vector<RunningApplication>(const std::vector<ProfileLock> &)> holders_;
};
