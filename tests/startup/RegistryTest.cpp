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
        std::deque<int> errors;
        bool listed;
        int reads, sleeps, occurLines;
        QString lastLine;
    };
    const Case cases[] = {
        {{ETIMEDOUT, ETIMEDOUT, 0}, true, 3, 2, 2, QString("Get login items error %1 occur.").arg(ETIMEDOUT)},
        {{ETIMEDOUT}, false, 61, 60, 61, QString("Get login items error %1 and timeout.").arg(ETIMEDOUT)},
        {{EIO},
         false,
         1,
         0,
         0,
         QString("Couldn't list login items error %1: %2").arg(EIO).arg(platform::errnoText(EIO))},
        {{0}, true, 1, 0, 0, ""},
    };
    for (const Case &c : cases) {
        ServicesScope scope;
        RegistryDouble double_;
        double_.errors = c.errors;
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

    EXPECT_FALSE(registry.removeLoginItemWithPath("/opt/b"));
    EXPECT_EQ(double_.reads, 1);
    ASSERT_EQ(double_.removedItems.size(), 1u);
    EXPECT_EQ(double_.removedItems[0].URL, autostartFileUrl("/opt/b"));

    EXPECT_EQ(registry.removeLoginItemWithPath("/opt/unlisted"), (platform::PathError{ENOENT, "/opt/unlisted"}));
    EXPECT_EQ(double_.reads, 2);
    EXPECT_EQ(double_.removedItems.size(), 1u);

    double_.errors = {EIO};
    EXPECT_EQ(registry.removeLoginItemWithPath("/opt/a").error, ENOENT) << "no listing, no item to remove";
    EXPECT_EQ(double_.removedItems.size(), 1u);
    EXPECT_TRUE(double_.removedIndexes.empty());
}

TEST_F(Registry, FailuresAreLogged)
{
    StartupItemsDeps deps = double_.deps();
    deps.addURLAtEnd = [](const AutostartFolders &, const QUrl &, bool) {
        return platform::PathError{ENOENT, "/gone"};
    };
    deps.remove = [](const AutostartFolders &, int64_t) { return platform::PathError{EACCES, "/autostart"}; };
    const LoginItemRegistry failing(deps);
    EXPECT_EQ(failing.addLoginItemWithURL(QUrl("file:///gone"), false), (platform::PathError{ENOENT, "/gone"}));
    EXPECT_EQ(failing.removeLoginItemAtIndex(3).error, EACCES);
    EXPECT_EQ(linesWith(QString("Couldn't add login item error %1: ").arg(ENOENT)), 1);
    EXPECT_EQ(linesWith("/gone"), 1) << "the path goes with the failure";
    EXPECT_EQ(linesWith(QString("Couldn't remove login item error %1: ").arg(EACCES)), 1);
}
