#include "UninstallFixture.h"

#include "support/HostileTree.h"
#include "uninstaller/UninstallRemover.h"
#include "uninstaller/RelatedAppFilesScanner.h"
#include "uninstaller/UninstallTally.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

namespace {

bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Keeps the reports of a removal and lets the test wait for a number of them.
class Reports : public UninstallRemoverDelegate {
public:
    void deleteRelatedFile(const AppItem &item, bool wasGone) override { add(item->path + (wasGone ? " gone" : " removed")); }
    void deleteRelatedFileFail(const AppItem &item) override { add(item->path + " failed"); }

    std::vector<std::string> waitFor(size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return lines_.size() >= count; });
        return lines_;
    }

private:
    void add(std::string line)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

class UninstallRemoval : public ::testing::Test {
protected:
    // A helper that removes what it is asked to, as the administrator's helper does.
    void fakeHelper()
    {
        const std::string script = "#!/bin/bash\necho ready\n"
            "while IFS= read -r -d '' root && IFS= read -r -d '' identity && IFS= read -r -d '' p"
            " && IFS= read -r -d '' expected; do\n  rm -rf -- \"$p\" && echo 0 || echo 1\ndone\n";
        const std::string path = f.tree.file("fake-helper", script);
        chmod(path.c_str(), 0755);
        f.scope.elevation->helper = QString::fromStdString(path);
    }

    std::vector<AppItem> files(int count)
    {
        std::vector<AppItem> items;
        for (int i = 0; i < count; ++i)
            items.push_back(RelatedAppFilesScanner::aConstructItem(f.tree.file("home/u/f" + std::to_string(i), "x")));
        return items;
    }

    // A plain removal that is always refused for want of rights.
    static int refused(const UninstallItem &) { return EACCES; }

    UninstallFixture f;
};

} // namespace

TEST(UninstallTallyTest, PercentAndFreedSize)
{
    UninstallTally three(3);
    EXPECT_EQ(three.deleteRelatedFile(10), 33);
    EXPECT_EQ(three.deleteRelatedFile(10), 66);
    EXPECT_EQ(three.deleteRelatedFile(10), 100);
    EXPECT_FALSE(three.isFail());

    UninstallTally two(2);
    EXPECT_EQ(two.deleteRelatedFile(1234567), 50);
    EXPECT_EQ(two.deleteRelatedFileFail(), 100);
    EXPECT_TRUE(two.isFail());
    EXPECT_EQ(two.totalSize(), 1234567u);
    EXPECT_EQ(two.freedMegabytes(), "1.23");
}

TEST_F(UninstallRemoval, ReportsEveryItemOnceAndTheTruth)
{
    std::vector<AppItem> items = files(3);
    const std::string kept = items[1]->path;
    const std::string never = f.home("never-there");
    auto neverThere = std::make_shared<UninstallItem>(*items[0]);
    neverThere->path = never;
    items.push_back(items[0]); // found twice: removed once
    items.push_back(neverThere);
    auto reports = std::make_shared<Reports>();
    int plainCalls = 0;
    auto executor = std::make_shared<UninstallRemover>([&](const UninstallItem &item) {
        ++plainCalls;
        return item.path == kept ? EIO : UninstallRemover::removeWithOwnRights(item);
    });
    executor->setDelegate(reports);
    executor->executeDelete(items);

    const std::vector<std::string> lines = reports->waitFor(4);
    EXPECT_EQ(lines, (std::vector<std::string>{items[0]->path + " removed", kept + " failed", items[2]->path + " removed",
                                               never + " gone"}));
    EXPECT_EQ(plainCalls, 3) << "a path already gone is not removed again";
    EXPECT_TRUE(exists(kept));
    EXPECT_FALSE(exists(items[0]->path));
    EXPECT_EQ(f.scope.elevation->prompts, 0) << "an error other than missing rights is not worth the right";
}

TEST_F(UninstallRemoval, TheRightIsAskedOncePerUninstallAndAgainAfterARefusal)
{
    fakeHelper();
    std::vector<AppItem> items = files(5);
    bool wasGone = false;
    {
        UninstallRemover executor(&UninstallRemoval::refused);
        f.scope.elevation->refuse = true;
        EXPECT_FALSE(executor.removeTrahFile(*items[0], wasGone));
        EXPECT_TRUE(f.scope.log->lines().contains("Alloc authorization failed!!!"));
        f.scope.elevation->refuse = false;
        EXPECT_TRUE(executor.removeTrahFile(*items[1], wasGone));
        EXPECT_TRUE(executor.removeTrahFile(*items[2], wasGone));
        EXPECT_EQ(f.scope.elevation->prompts, 2);
        EXPECT_TRUE(executor.authorization().isValidAuth());
    }
    UninstallRemover next(&UninstallRemoval::refused);
    EXPECT_TRUE(next.removeTrahFile(*items[3], wasGone));
    EXPECT_TRUE(next.removeTrahFile(*items[4], wasGone));
    EXPECT_EQ(f.scope.elevation->prompts, 3) << "the next uninstall asks for a right of its own";
    EXPECT_TRUE(exists(items[0]->path));
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_FALSE(exists(items[i]->path));
}

TEST_F(UninstallRemoval, RemovesAnApplicationAndItsFilesButNothingOutside)
{
    const std::string app = f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");
    f.tree.file("home/u/Library/Preferences/org.foo.plist", "p");
    f.tree.file("outside/keep/data", "canary");
    Canary canary(f.tree.path("outside"));
    f.tree.link("home/u/Applications/Foo.app/Contents/outside", f.tree.path("outside"));
    f.tree.link("home/u/.cache/Foo", f.tree.path("outside/keep"));
    const std::vector<AppItem> group = RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*UninstallFixture::item(app));
    ASSERT_EQ(group.size(), 3u);

    auto reports = std::make_shared<Reports>();
    auto executor = std::make_shared<UninstallRemover>();
    executor->setDelegate(reports);
    executor->executeDelete(group);

    EXPECT_EQ(reports->waitFor(3).size(), 3u);
    for (const AppItem &item : group)
        EXPECT_FALSE(exists(item->path)) << item->path;
    EXPECT_TRUE(canary.unchanged());
}

TEST_F(UninstallRemoval, AnItemSwappedSinceTheListingIsKept)
{
    const std::string app = f.bundle("home/u/Applications/Foo.app", "org.foo", "Foo");
    const AppItem listed = UninstallFixture::item(app);
    f.tree.file("outside/data", "canary");
    Canary canary(f.tree.path("outside"));
    // The listed folder stays elsewhere, so that its inode number is not reused.
    ASSERT_EQ(std::rename(app.c_str(), f.home("listed.app").c_str()), 0);
    f.tree.link("home/u/Applications/Foo.app", f.tree.path("outside"));

    UninstallRemover executor;
    bool wasGone = true;
    EXPECT_FALSE(executor.removeTrahFile(*listed, wasGone));
    EXPECT_FALSE(wasGone);
    EXPECT_TRUE(exists(app));
    EXPECT_TRUE(canary.unchanged());
    EXPECT_EQ(f.scope.elevation->prompts, 0);
}
