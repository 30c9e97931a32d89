/*
 * Tests PageSwitcher on its own with FakeTool controllers: which page it shows and whether it lets
 * a click through. The first test registers three tools and a null, then shows ids in turn and
 * checks that only the matching page is visible. The second ties one tool to a busy flag and
 * checks that this tool blocks every click.
 */
#include "app/PageSwitcher.h"
#include "FakeTool.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewManTest, ShowsOnlyThePageOfTheChosenTool)
{
    PageSwitcher man;
    for (int id : {0, 3, 5})
        man.addView(std::make_unique<FakeTool>(id));
    // A null controller is not registered, so there are still three views.
    man.addView(nullptr);
    ASSERT_EQ(man.views().size(), 3u);

    // Showing 0 twice changes nothing, and 7, which no tool has, leaves every page hidden.
    for (int shown : {3, 0, 0, 7}) {
        man.showView(shown);
        for (const auto &tool : man.views())
            EXPECT_EQ(!tool->pageWidget()->isHidden(), tool->toolId() == shown)
                << "showing " << shown << ", tool " << tool->toolId();
    }
}

TEST(ViewManTest, AnyBusyToolBlocksEveryClick)
{
    PageSwitcher man;
    EXPECT_TRUE(man.checkCanClick(0)); // nothing registered

    bool busy = false;
    man.addView(std::make_unique<FakeTool>(0));
    man.addView(std::make_unique<FakeTool>(8, &busy));
    EXPECT_TRUE(man.checkCanClick(0));

    busy = true;
    for (int id = 0; id < 9; ++id)
        EXPECT_FALSE(man.checkCanClick(id)) << id; // the busy tool's own cell too
}

} // namespace
