#include "RegistryDouble.h"

#include "support/Doubles.h"

#include <gtest/gtest.h>

namespace {

class Registry : public ::testing::Test {
protected:
    ServicesScope services;
    RegistryDouble double_;
    LoginItemRegistry registry{double_.deps()};

    int linesWith(const QString &text) const { return services.log->lines().filter(text).size(); }
};

} // namespace

TEST(RegistryReads, RetryOnlyATimeOut)
{
    struct Case {
        std::deque<OSStatus> statuses;
        bool listed;
        int reads, sleeps, occurLines;
        QString lastLine;
    };
    const Case cases[] = {
        {{-1712, -1712, 0}, true, 3, 2, 2, "Get login items error -1712 occur."},
        {{-1712}, false, 61, 60, 61, "Get login items error -1712 and timeout."},
        {{-600}, false, 1, 0, 0, "Couldn't list login items error -600"},
        {{0}, true, 1, 0, 0, ""},
    };
    for (const Case &c : cases) {
        ServicesScope scope;
        RegistryDouble double_;
        double_.statuses = c.statuses;
        double_.listPaths({"/usr/bin/tool"});
        const auto items = LoginItemRegistry(double_.deps()).allLoginItems();
        EXPECT_EQ(items.has_value(), c.listed) << c.reads;
        EXPECT_EQ(double_.reads, c.reads);
        EXPECT_EQ(double_.sleeps(), c.sleeps);
        const QStringList lines = scope.log->lines();
        EXPECT_EQ(lines.filter("occur.").size(), c.occurLines);
        EXPECT_EQ(lines.isEmpty() ? QString() : lines.last(), c.lastLine);
    }
}

TEST_F(Registry, FindsAndRemovesByPathWithOneRead)
{
    double_.listPaths({"/opt/a", "/opt/b", "/opt/b"});
    EXPECT_EQ(registry.indexForLoginItemWithPath("/opt/b"), 1);
    EXPECT_EQ(registry.indexForLoginItemWithPath("/opt/c"), -1);
    double_.reads = 0;

    EXPECT_TRUE(registry.removeLoginItemWithPath("/opt/b"));
    EXPECT_EQ(double_.reads, 1);
    ASSERT_EQ(double_.removedItems.size(), 1u);
    EXPECT_EQ(double_.removedItems[0].URL, autostartFileUrl("/opt/b"));

    EXPECT_FALSE(registry.removeLoginItemWithPath("/opt/unlisted"));
    EXPECT_EQ(double_.reads, 2);
    EXPECT_EQ(double_.removedItems.size(), 1u);

    double_.statuses = {-600};
    EXPECT_FALSE(registry.removeLoginItemWithPath("/opt/a"));
    EXPECT_EQ(double_.removedItems.size(), 1u);
    EXPECT_TRUE(double_.removedIndexes.empty());
}

TEST_F(Registry, FailuresAreLogged)
{
    StartupItemsDeps deps = double_.deps();
    deps.addURLAtEnd = [](const AutostartFolders &, const QUrl &, bool) { return OSStatus(-43); };
    deps.remove = [](const AutostartFolders &, int64_t) { return OSStatus(-1728); };
    const LoginItemRegistry failing(deps);
    EXPECT_FALSE(failing.addLoginItemWithURL(QUrl("file:///gone"), false));
    EXPECT_FALSE(failing.removeLoginItemAtIndex(3));
    EXPECT_EQ(linesWith("Couldn't add login item error -43"), 1);
    EXPECT_EQ(linesWith("Couldn't remove login item error -1728"), 1);
}
