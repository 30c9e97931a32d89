#include "internet/BrowserCleaner.h"

#include <unistd.h>

BrowserCleaner::BrowserCleaner(KindRules rules, Seams seams) : rules_(std::move(rules)), seams_(std::move(seams))
{
    if (!seams_.writable)
        seams_.writable = [](const std::string &folder) { return access(folder.c_str(), W_OK) == 0; };
}

void BrowserCleaner::cleanBrowserFiles(BrowserList &browsers) const
{
    const bool safariWritable = seams_.writable(rules_.safariLibrary());
    bool noticeShown = false;
    for (const auto &browser : browsers) {
        if (!safariWritable && browser->name.contains("Safari")) {
            if (!noticeShown && seams_.safariNotice)
                seams_.safariNotice();
            noticeShown = true;
            continue;
        }
        if (browser->isSelect == 0)
            continue;
        int left = 0;
        for (const auto &kind : browser->chrArr) {
            if (kind->isSelect != 0 && !cleanKind(*kind))
                ++left;
        }
        browser->isSelect = left == 0 ? 0 : (left == static_cast<int>(browser->chrArr.size()) ? 1 : 2);
    }
}

bool BrowserCleaner::cleanKind(BrowserNode &kind) const
{
    const KindTarget &target = kind.target;
    // A kind with no rule of its own is passed over and unticked, its text as it was.
    if (!target.emptiedText) {
        kind.isSelect = 0;
        return true;
    }
    if (rules_.clean(target)) {
        kind.size = *target.emptiedText;
        kind.isSelect = 0;
        return true;
    }
    kind.size = rules_.measure(rules_.target(kind.parObj->name, kind.name, kind.urlStr));
    return false;
}
