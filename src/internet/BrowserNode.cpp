/*
 * Applies the header's tick rules: click flips a node and then pushes the new state down to the
 * kinds or recomputes the browser from them, while anyChecked reads browser states only.
 */
#include "internet/BrowserNode.h"

#include <algorithm>

namespace BrowserTicks {

void click(BrowserNode &node)
{
    // Only 1 goes to 0, so a browser in state 2 becomes 1.
    node.isSelect = node.isSelect == 1 ? 0 : 1;
    if (node.isBrowser()) {
        for (const auto &kind : node.kinds)
            kind->isSelect = node.isSelect;
        return;
    }
    BrowserNode &browser = *node.parObj;
    const auto ticked =
        std::count_if(browser.kinds.begin(), browser.kinds.end(), [](const auto &kind) { return kind->isSelect == 1; });
    // Recounted from every kind: with 3 kinds and 2 ticked, the browser becomes 2.
    browser.isSelect = ticked == 0 ? 0 : (ticked == static_cast<long>(browser.kinds.size()) ? 1 : 2);
}

bool anyChecked(const BrowserList &browsers)
{
    return std::any_of(browsers.begin(), browsers.end(),
                       [](const auto &browser) { return browser->isSelect == 1 || browser->isSelect == 2; });
}

} // namespace BrowserTicks
