/*
 * Checks BrowserTicks on hand-built nodes, where isSelect is 0 for unticked, 1 for ticked and 2
 * for partly ticked. Clicking the browser's own box sets every kind to 1 unless the browser was at
 * 1, in which case they all go to 0. Clicking a kind flips it, and the browser then follows its
 * kinds. anyChecked is true when some browser in the list is not at 0.
 */
#include "internet/BrowserNode.h"

#include <gtest/gtest.h>

namespace {

// A browser with kinds in the given states, its own state following them.
std::shared_ptr<BrowserNode> browserWith(std::vector<int> kinds, int state)
{
    auto browser = std::make_shared<BrowserNode>();
    browser->isSelect = state;
    for (int kindState : kinds) {
        auto kind = std::make_shared<BrowserNode>();
        // parObj is a raw pointer; the shared browser owns the kinds and outlives them within each
        // case.
        kind->parObj = browser.get();
        kind->isSelect = kindState;
        browser->kinds.push_back(kind);
    }
    return browser;
}

std::vector<int> states(const BrowserNode &browser)
{
    std::vector<int> found;
    for (const auto &kind : browser.kinds)
        found.push_back(kind->isSelect);
    return found;
}

} // namespace

TEST(BrowserTicks, ClicksOnBrowsersAndKinds)
{
    struct Case {
        const char *name;
        std::vector<int> kinds;
        int browserState;
        int clickedKind; // -1: the browser's own box
        std::vector<int> kindsAfter;
        int browserAfter;
    };
    const Case cases[] = {
        {"the only ticked kind unticked", {1, 0, 0}, 2, 0, {0, 0, 0}, 0},
        {"one of three ticked", {0, 0, 0}, 0, 1, {0, 1, 0}, 2},
        {"the last kind ticked", {1, 0, 1}, 2, 1, {1, 1, 1}, 1},
        {"a half-ticked browser", {1, 0, 1}, 2, -1, {1, 1, 1}, 1},
        {"a ticked browser", {1, 1}, 1, -1, {0, 0}, 0},
        {"an unticked browser", {0, 0}, 0, -1, {1, 1}, 1},
        {"a browser without kinds", {}, 1, -1, {}, 0},
    };
    for (const Case &c : cases) {
        auto browser = browserWith(c.kinds, c.browserState);
        // A clickedKind of -1 clicks the browser itself.
        BrowserTicks::click(c.clickedKind < 0 ? *browser : *browser->kinds[c.clickedKind]);
        EXPECT_EQ(states(*browser), c.kindsAfter) << c.name;
        EXPECT_EQ(browser->isSelect, c.browserAfter) << c.name;
        // anyChecked follows the browser's state after the click; the browser without kinds ends
        // at 0 and so counts as unchecked.
        EXPECT_EQ(BrowserTicks::anyChecked({browser}), c.browserAfter != 0) << c.name;
    }
    EXPECT_FALSE(BrowserTicks::anyChecked({}));
    EXPECT_TRUE(BrowserTicks::anyChecked({browserWith({0}, 0), browserWith({1, 0}, 2)}));
}
