/*
 * Tests LoginItemRegistry over RegistryDouble: retries of a read, lookup and removal by path, and
 * the logging of failures. Log lines are read from the services scope.
 */
#include "RegistryDouble.h"

#include "support/Doubles.h"

#include <gtest/gtest.h>

namespace {

class Registry : public ::testing::Test {
protected:
    ServicesScope services;
    RegistryDouble fake;
    LoginItemRegistry registry{fake.deps()};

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
    // Two timeouts and then success take 3 reads, 2 waits and two "occur." lines. Nothing but
    // timeouts gives up after 61 reads and 60 waits, and the last line says timeout. EIO is not
    // retried: one read, no wait, one line. Success logs nothing.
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
        // Each case gets its own scope and double, so reads, waits and log lines start from zero.
        ServicesScope scope;
        RegistryDouble fake;
        fake.errors = c.errors;
        fake.listPaths({"/usr/bin/tool"});
        const auto items = LoginItemRegistry(fake.deps()).allLoginItems();
        EXPECT_EQ(items.has_value(), c.listed) << c.reads;
        EXPECT_EQ(fake.reads, c.reads);
        EXPECT_EQ(fake.sleeps(), c.sleeps);
        const QStringList lines = scope.log->lines();
        EXPECT_EQ(lines.filter("occur.").size(), c.occurLines);
        EXPECT_EQ(lines.isEmpty() ? QString() : lines.last(), c.lastLine);
    }
}

TEST_F(Registry, FindsAndRemovesByPathWithOneRead)
{
    // With /opt/b listed twice, the lookup returns the first one, at index 1.
    fake.listPaths({"/opt/a", "/opt/b", "/opt/b"});
    EXPECT_EQ(registry.indexForLoginItemWithPath("/opt/b"), 1);
    EXPECT_EQ(registry.indexForLoginItemWithPath("/opt/c"), -1);
    fake.reads = 0;

    // Success comes back as a false PathError after exactly one read, followed by a removal by
    // item.
    EXPECT_FALSE(registry.removeLoginItemWithPath("/opt/b"));
    EXPECT_EQ(fake.reads, 1);
    ASSERT_EQ(fake.removedItems.size(), 1u);
    EXPECT_EQ(fake.removedItems[0].url, autostartFileUrl("/opt/b"));

    // An unlisted path answers ENOENT with that path and removes nothing.
    EXPECT_EQ(registry.removeLoginItemWithPath("/opt/unlisted"), (platform::PathError{ENOENT, "/opt/unlisted"}));
    EXPECT_EQ(fake.reads, 2);
    EXPECT_EQ(fake.removedItems.size(), 1u);

    // A failed read leaves no item to find, so the answer is ENOENT and neither removal call is
    // made.
    fake.errors = {EIO};
    EXPECT_EQ(registry.removeLoginItemWithPath("/opt/a").error, ENOENT) << "no listing, no item to remove";
    EXPECT_EQ(fake.removedItems.size(), 1u);
    EXPECT_TRUE(fake.removedIndexes.empty());
}

TEST_F(Registry, FailuresAreLogged)
{
    StartupItemsDeps deps = fake.deps();
    // Both failing dependencies have their errors returned unchanged and logged, each with its
    // error number and path.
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
