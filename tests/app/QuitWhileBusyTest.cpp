/*
 * Tests what closing the main window does while the Junk Cleaner is removing files. The fixture
 * builds the window with one tool, a Junk Cleaner page whose scanner is given a temporary folder
 * of three files and whose remover blocks in its first removal until the test lets it go. The
 * modal responder answers every dialog with answer and records a ConfirmDialog's question in
 * asked, while app.quit only counts its calls. Each busy test scans, starts cleaning, closes the
 * window, and then checks the question, the quit count and which files are left. The destructor
 * lifts the hold and waits for every run before the window goes away.
 */
#include "app/AppDelegate.h"
#include "app/PageSwitcher.h"
#include "junk/JunkCleanerPage.h"
#include "junk/JunkScanner.h"
#include "kit/ConfirmDialog.h"
#include "platform/Run.h"
#include "platform/WindowShell.h"
#include "support/Doubles.h"
#include "support/TempTree.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

namespace {

bool allRunsFinished()
{
    // Polls Run::waitAll with a zero wait inside qWaitFor, so queued events keep being processed
    // while the runs finish, for up to 5 seconds.
    return QTest::qWaitFor([] { return platform::Run::waitAll(std::chrono::milliseconds(0)); }, 5000);
}

// Removes each path once the test lets it go.
struct HeldRemover : JunkRemover {
    platform::PathError remove(const platform::RemovalRoot &, const std::string &path, const platform::ItemIdentity &,
                               const platform::RemovalWatch &) override
    {
        // Counted before the wait, so the test can see that a removal has begun while it is still
        // held.
        ++removing;
        // Loops in 1 ms sleeps on the thread doing the removal until the test's thread clears
        // hold; both fields are atomic because two threads use them.
        while (hold)
            QThread::msleep(1);
        std::filesystem::remove(path);
        return {};
    }
    std::atomic<bool> hold{true};
    std::atomic<int> removing{0};
};

// The main window with the Junk Cleaner over three junk items, cleaning, its first removal
// held until the test lets it go.
class QuitWhileBusy : public ::testing::Test {
protected:
    QuitWhileBusy()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        for (const char *name : {"a", "b", "c"})
            items.push_back(tree.file(std::string("junk/") + name, "x"));
        // The scanner asks for folders by index, and only index 0 adds the junk folder, so that
        // folder is the only one it is given.
        const auto junkFolder = [folder = tree.path("junk")](int64_t index, std::vector<JunkScanner::Folder> &folders) {
            if (index == 0)
                folders.push_back({folder, std::nullopt});
        };
        deps.scanner =
            std::make_shared<JunkScanner>(platform::services().catalog, platform::services().mounts, junkFolder);
        deps.remover = remover;
        // Every modal dialog gets answer. A ConfirmDialog's message is kept in asked, and any
        // other dialog is recorded as another dialog.
        scope.modal->responder = [this](QDialog *dialog) {
            auto *ask = qobject_cast<ConfirmDialog *>(dialog);
            asked = ask ? ask->messageLabel()->text() : QString("another dialog");
            return answer;
        };
        AppDeps app;
        // Only id 0 gets a controller, the Junk Cleaner page; its raw pointer is kept while the
        // returned unique_ptr passes ownership to the caller.
        app.tools = [this](int id) -> std::unique_ptr<ToolController> {
            if (id != 0)
                return nullptr;
            auto page = std::make_unique<JunkCleanerPage>(deps);
            junk = page.get();
            return page;
        };
        app.quit = [this] { ++quits; };
        delegate = std::make_unique<AppDelegate>(&man, std::move(app));
        delegate->buildView();
        delegate->window()->show();
    }
    ~QuitWhileBusy() override
    {
        // Lifting the hold first lets a removal that is still waiting return, so every run can
        // finish before the delegate is destroyed.
        remover->hold = false;
        EXPECT_TRUE(allRunsFinished());
        delegate.reset();
        QApplication::setQuitOnLastWindowClosed(true);
    }

    // Scans, starts cleaning and waits until the first removal is in hand.
    void cleanUntilTheFirstRemoval()
    {
        junk->model().scan();
        ASSERT_TRUE(QTest::qWaitFor([&] { return junk->model().categories().size() == 6; }, 5000));
        junk->model().clean();
        // Waits until the remover has been called, which means cleaning is under way and its first
        // item is held.
        ASSERT_TRUE(QTest::qWaitFor([&] { return remover->removing > 0; }, 5000));
    }
    int present() const
    {
        return int(
            std::count_if(items.begin(), items.end(), [](const std::string &p) { return std::filesystem::exists(p); }));
    }

    ServicesScope scope;
    TempTree tree;
    std::vector<std::string> items;
    std::shared_ptr<HeldRemover> remover = std::make_shared<HeldRemover>();
    JunkCleanerDeps deps;
    PageSwitcher man;
    // Declared after man, so the delegate is destroyed before the switcher it was given.
    std::unique_ptr<AppDelegate> delegate;
    JunkCleanerPage *junk = nullptr;
    // Rejected by default, so any dialog the test did not expect is declined.
    int answer = QDialog::Rejected;
    QString asked;
    int quits = 0;
};

TEST_F(QuitWhileBusy, QuitFinishesTheItemInHandLeavesTheRestAndQuits)
{
    cleanUntilTheFirstRemoval();
    answer = QDialog::Accepted;
    // With Accepted as the answer, closing asks the question and quits without waiting for the
    // held removal.
    delegate->window()->close();
    EXPECT_EQ(asked, "Pumicor is still working. Quit anyway?");
    EXPECT_EQ(quits, 1);

    remover->hold = false;
    ASSERT_TRUE(allRunsFinished());
    // Once the hold is lifted, only the item already in hand has been removed: one remover call,
    // with two of the three files left.
    EXPECT_EQ(remover->removing, 1);
    EXPECT_EQ(present(), 2) << "the item in hand is gone, the other two untouched";
}

TEST_F(QuitWhileBusy, CancelKeepsWorking)
{
    cleanUntilTheFirstRemoval();
    answer = QDialog::Rejected;
    delegate->closeWindow();
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_TRUE(delegate->window()->isVisible());

    remover->hold = false;
    // After Cancel, cleaning goes on until the page can be left; by then all three files are gone
    // and quit was never called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return junk->canLeave(); }, 5000));
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(present(), 0);
}

TEST_F(QuitWhileBusy, AnIdleWindowClosesWithoutAsking)
{
    // With no work running, closing hides the window and shows no dialog.
    delegate->closeWindow();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(delegate->window()->isVisible());
}

} // namespace
