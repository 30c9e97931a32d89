/*
 * Runs the cleaning walk over a browser list and records, on each node, what is left.
 * cleanBrowserFiles skips browsers that cannot be cleaned now, then checks each ticked kind's
 * profile lock through held before cleanKind cleans it. cleanKind hands the target to
 * KindRules::clean, turns the path errors it returns into one sentence with whyLeft, and rewrites
 * the value text through showWhatIsLeft. The lock answers and the set of cleaned kinds last only
 * for one walk.
 */
#include "internet/BrowserCleaner.h"

#include "platform/DisplayPath.h"
#include "platform/Log.h"

#include <QObject>

#include <map>

// The notice and lock-holder functions may be empty; the walk and held test them before calling.
BrowserCleaner::BrowserCleaner(KindRules rules, const InternetCleanupDeps &deps)
    : rules_(std::move(rules)), writable_(deps.writable), safariNotice_(deps.safariNotice), holders_(deps.holders)
{
}

bool BrowserCleaner::held(const KindTarget &target) const
{
    // A target without a lock link is never held. Otherwise holders_ is asked about that one lock,
    // and any application it returns means the profile is in use.
    return holders_ && !target.lockLink.empty() && !holders_({{QString(), target.lockFolder, target.lockLink}}).empty();
}

QStringList BrowserCleaner::cleanBrowserFiles(BrowserList &browsers, const QStringList &stillRunning) const
{
    QStringList left;
    // Asked once per walk, before any browser, so the notice below is shown at most once however
    // many names match.
    const bool safariWritable = writable_(rules_.safariLibrary());
    bool noticeShown = false;
    // Per lock: whether a running browser holds it, asked once in this walk.
    std::map<std::string, bool> heldLocks;
    // The kinds cleaned so far, by the lock of their profiles and their name.
    std::set<std::pair<std::string, QString>> cleaned;
    for (const auto &browser : browsers) {
        // A skipped browser keeps its tick and adds no line to `left`; only the notice tells the
        // user.
        if (!safariWritable && browser->name.contains("Safari")) {
            if (!noticeShown && safariNotice_)
                safariNotice_();
            noticeShown = true;
            continue;
        }
        // State 2 (some kinds ticked) still goes on; only 0 is passed over.
        if (browser->isSelect == 0)
            continue;
        const QString profiles = browser->profiles.join(", ");
        const QString running = profiles.isEmpty()
                                    ? QObject::tr("%1 is still running: its data was not cleaned.").arg(browser->name)
                                    : QObject::tr("%1 is still running with the profile %2: its data was not cleaned.")
                                          .arg(browser->name, profiles);
        // A browser that did not end is left whole, with its tick untouched, before any kind is
        // looked at.
        if (stillRunning.contains(browser->name)) {
            left << running;
            continue;
        }
        for (const QString &refused : browser->refused)
            left << QString("%1: %2.").arg(browser->name, refused);
        int notCleaned = 0;
        bool saidRunning = false;
        for (const auto &kind : browser->kinds) {
            if (kind->isSelect == 0)
                continue;
            const KindTarget &target = kind->target;
            if (!target.lockLink.empty()) {
                // Answers are cached by lock link: history and cookies of one profile share a
                // link, so holders_ is asked once for both.
                auto known = heldLocks.find(target.lockLink);
                if (known == heldLocks.end())
                    known = heldLocks.emplace(target.lockLink, held(target)).first;
                if (known->second) {
                    ++notCleaned;
                    // The running line is added once per browser, however many of its kinds are
                    // held.
                    if (!saidRunning)
                        left << running;
                    saidRunning = true;
                    continue;
                }
                // Another row on the same profile cleaned this kind already: what is left is shown.
                if (!cleaned.insert({target.lockLink, kind->name}).second) {
                    // The kind is not cleaned twice, but its value text is read again and it is
                    // unticked like a cleaned kind.
                    showWhatIsLeft(*kind);
                    kind->isSelect = 0;
                    continue;
                }
            }
            if (!cleanKind(*kind)) {
                ++notCleaned;
                left << QString("%1, %2: %3").arg(browser->name, kind->name, kind->failure);
            }
        }
        // Unticked kinds count as cleaned here. With 5 kinds and 2 failures the browser shows 2,
        // with 5 failures 1, with none 0.
        browser->isSelect = notCleaned == 0 ? 0 : (notCleaned == static_cast<int>(browser->kinds.size()) ? 1 : 2);
    }
    return left;
}

bool BrowserCleaner::cleanKind(BrowserNode &kind) const
{
    const KindTarget &target = kind.target;
    // Cleared first, so a kind that is cleaned now loses the reason from an earlier failure.
    kind.failure.clear();
    // A kind with no rule of its own is passed over and unticked, its text as it was.
    if (!target.emptiedText) {
        kind.isSelect = 0;
        return true;
    }
    // An empty reason is the only sign of success.
    kind.failure = whyLeft(target, rules_.clean(target));
    const bool done = kind.failure.isEmpty();
    // The value text is refreshed whether or not cleaning succeeded.
    showWhatIsLeft(kind);
    if (done)
        kind.isSelect = 0;
    return done;
}

QString BrowserCleaner::whyLeft(const KindTarget &target, const std::vector<platform::PathError> &errors)
{
    QStringList reasons;
    // Reasons run in a fixed order: databases not emptied (error 0), the unreachable note, then
    // items not removed with their errno text, all joined by "; ".
    for (const platform::PathError &error : errors)
        if (error.error == 0)
            reasons << QObject::tr("%1 was not emptied: %2")
                           .arg(platform::displayPath(error.path), QString::fromStdString(error.said));
    if (target.removesPaths && target.unreachable)
        reasons << QObject::tr("what lies outside the home folder, or is reached through a link, is left alone");
    for (const platform::PathError &error : errors)
        if (error.error != 0)
            reasons << QObject::tr("%1 was not removed: %2")
                           .arg(platform::displayPath(error.path), platform::errnoText(error.error));
    return reasons.join("; ");
}

void BrowserCleaner::showWhatIsLeft(BrowserNode &kind) const
{
    // The value is read again: the text says what is left, not what was meant to go.
    const int64_t amount = rules_.amount(kind.target);
    // An amount of 0 shows the kind's emptied text when it has one; any other amount goes through
    // valueText.
    kind.size =
        amount == 0 && kind.target.emptiedText ? *kind.target.emptiedText : rules_.valueText(kind.target, amount);
}
