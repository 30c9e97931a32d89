#include "internet/BrowserCleaner.h"

#include <QObject>

BrowserCleaner::BrowserCleaner(KindRules rules, const InternetCleanupDeps &deps)
    : rules_(std::move(rules)), writable_(deps.writable), safariNotice_(deps.safariNotice)
{
}

QStringList BrowserCleaner::cleanBrowserFiles(BrowserList &browsers, const QStringList &stillRunning) const
{
    QStringList left;
    const bool safariWritable = writable_(rules_.safariLibrary());
    bool noticeShown = false;
    for (const auto &browser : browsers) {
        if (!safariWritable && browser->name.contains("Safari")) {
            if (!noticeShown && safariNotice_)
                safariNotice_();
            noticeShown = true;
            continue;
        }
        if (browser->isSelect == 0)
            continue;
        if (stillRunning.contains(browser->name)) {
            left << QObject::tr("%1 is still running: its data was not cleaned.").arg(browser->name);
            continue;
        }
        int notCleaned = 0;
        for (const auto &kind : browser->chrArr) {
            if (kind->isSelect != 0 && !cleanKind(*kind)) {
                ++notCleaned;
                left << QString("%1, %2: %3").arg(browser->name, kind->name, kind->failure);
            }
        }
        browser->isSelect = notCleaned == 0 ? 0 : (notCleaned == static_cast<int>(browser->chrArr.size()) ? 1 : 2);
    }
    return left;
}

bool BrowserCleaner::cleanKind(BrowserNode &kind) const
{
    const KindTarget &target = kind.target;
    kind.failure.clear();
    // A kind with no rule of its own is passed over and unticked, its text as it was.
    if (!target.emptiedText) {
        kind.isSelect = 0;
        return true;
    }
    if (rules_.clean(target, kind.failure)) {
        kind.size = *target.emptiedText;
        kind.isSelect = 0;
        return true;
    }
    kind.size = rules_.measure(target);
    return false;
}
