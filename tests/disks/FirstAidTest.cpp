/*
 * Tests First Aid's output window on its own, then the page's whole First Aid flow against the
 * fake utility. The window tests set progress and output directly. The page tests use a fixture
 * that opens the page, selects the stick, answers the question with Verify or Repair through the
 * modal responder, and records the output window when it is shown. Each flow then waits for
 * actionEnded and checks the window and the logged utility runs.
 */
#include "PageFixture.h"

#include "disks/FirstAidRun.h"
#include "disks/RepairDiskCell.h"
#include "kit/RoundedTextImageButton.h"
#include "kit/TextImageButton.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace {

// Progress starts at 1, and chunk n shows min(5n, 99). Chunk 20 therefore reaches 99 and stays
// there through chunk 25. Only endMarker raises it to 100 and enables Complete.
TEST(FirstAidWindow, BarFollowsTheChunksAndReachesTheEndOnlyWithTheUtility)
{
    FirstAidOutputDialog window("Stick");
    EXPECT_FLOAT_EQ(window.progressValue(), 1);
    for (int chunk = 1; chunk <= 25; ++chunk) {
        window.setProgressValue(float(chunk));
        EXPECT_FLOAT_EQ(window.progressValue(), std::min(5.0f * chunk, 99.0f)) << chunk;
    }
    EXPECT_FALSE(window.completeBut()->isButtonEnabled());
    window.setProgressValue(FirstAidOutputDialog::endMarker);
    EXPECT_FLOAT_EQ(window.progressValue(), 100);
    EXPECT_TRUE(window.completeBut()->isButtonEnabled());

    // One trailing line break goes; a chunk of several lines is one row.
    window.changeShowOutPut("Checking\nfile system\n");
    // A chunk keeps its inner line breaks and loses a single trailing one, so "done\n\n" becomes
    // "done\n".
    window.changeShowOutPut("done\n\n");
    EXPECT_EQ(window.outputLines(), QStringList({"Checking\nfile system", "done\n"}));
    EXPECT_GE(window.rowHeightFor("one line"), 20);
}

// Every row is as high as the list's own wrapping makes its text, so no last line is cut off.
TEST(FirstAidWindow, LongOutputWrapsWithinTheList)
{
    FirstAidOutputDialog window("Stick");
    window.show();
    QListWidget *list = window.showTableView();
    EXPECT_LE(window.textWidth(), list->viewport()->width());
    const QFontMetrics metrics(list->font());
    const QString texts[] = {
        QStringLiteral("one line"),
        QString(300, QLatin1Char('x')), // a word longer than the row breaks anywhere
        QStringLiteral("Pass 1: Checking inodes, blocks, and sizes ").repeated(6),
        QStringLiteral("/media/u/Photos/DCIM/").repeated(12) + QStringLiteral(" checked"),
    };
    for (const QString &text : texts) {
        // Ceiling division gives the fewest lines the text can fill: 450 pixels in a 200-pixel row
        // gives (450 + 199) / 200 = 3 lines, so the row must be at least three line spacings high.
        const int lines = (metrics.horizontalAdvance(text) + window.textWidth() - 1) / window.textWidth();
        EXPECT_GE(window.rowHeightFor(text), lines * metrics.lineSpacing()) << text.toStdString();
        window.changeShowOutPut(text);
    }
    // Each row's width hint equals textWidth, the same width the heights above were checked
    // against.
    for (int row = 0; row < list->count(); ++row)
        EXPECT_EQ(list->item(row)->sizeHint().width(), window.textWidth());
}

// Drives the whole flow through the page's RepairDiskCell button, and the window member follows
// whichever output dialog was shown last.
class FirstAidPage : public DiskModelTest {
protected:
    // Opens the question on the stick and answers it with Verify or Run; the output window
    // is left up (the runner returns at once).
    void startFirstAid(bool repair)
    {
        standardDisks();
        openPage();
        select("sdb1");
        // The responder returns 0 for every dialog. It answers the question by calling the chosen
        // button's action, and it only records the output window.
        answer = [this, repair](QDialog *dialog) {
            if (auto *question = qobject_cast<FirstAidDialog *>(dialog)) {
                EXPECT_EQ(question->topLabel()->text(), "Run First Aid on 'STICK'?");
                repair ? question->repairButAction() : question->checkButAction();
            } else if (auto *output = qobject_cast<FirstAidOutputDialog *>(dialog)) {
                window = output;
            }
            return 0;
        };
        pressFirstAid();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window != nullptr; }, 5000));
        // The five runs are the first refresh's list run and one info run per standard volume. A
        // First Aid run before the pause would make six. Moving the clock past
        // firstAidDelayMilliseconds then starts the utility.
        EXPECT_TRUE(diskutil.runs().size() == 1 + 4); // nothing before the pause
        clock->advance(DiskManagerPageModel::firstAidDelayMilliseconds);
    }
    void pressFirstAid()
    {
        auto *table = page->pageWidget()->findChild<VolumeTableView *>();
        // The selected row's cell is cast to RepairDiskCell. processEvents lets the work queued by
        // the click run before the caller checks.
        static_cast<RepairDiskCell *>(table->rowView(model->selectedRow()))->button(RepairDiskCell::FirstAid)->click();
        QCoreApplication::processEvents();
    }

    // As a QPointer, a deleted window reads as null instead of dangling.
    QPointer<FirstAidOutputDialog> window;
};

TEST_F(FirstAidPage, VerifyShowsTheOutputAndCompletesOnlyWhenTheUtilityEnds)
{
    diskutil.setAnswer("verifyvolume", 0, "Checking /dev/sdb1\n");
    diskutil.holdUntilReleased("verifyvolume");
    startFirstAid(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->outputLines().isEmpty(); }, 5000));
    EXPECT_EQ(window->outputLines().front(), "Checking /dev/sdb1");
    EXPECT_LT(window->progressValue(), 100);
    EXPECT_FALSE(window->completeBut()->isButtonEnabled());

    // A second run cannot start while this one runs.
    const int asked = scope.modal->execCount;
    // The execCount taken before this press must be unchanged after it: no second question opens
    // while the held run lasts.
    pressFirstAid();
    EXPECT_EQ(scope.modal->execCount, asked);

    QSignalSpy ended(model, &DiskManagerPageModel::actionEnded);
    diskutil.release("verifyvolume");
    ASSERT_TRUE(ended.wait(5000));
    // The first argument of actionEnded is success, which is true here because the status is 0.
    EXPECT_TRUE(ended.front().front().toBool());
    EXPECT_FLOAT_EQ(window->progressValue(), 100);
    EXPECT_TRUE(window->completeBut()->isButtonEnabled());

    // Complete refreshes the list; closing would not.
    passHold();
    // passHold comes first so that the reload Complete asks for is not held back.
    window->completeButAction();
    ASSERT_TRUE(waitReload());
}

// Exit status 1 with a message on stderr.
TEST_F(FirstAidPage, RepairThatFindsProblemsSaysSo)
{
    diskutil.setAnswer("repairvolume", 1, "Checking\n",
                       "Pumicor disk tool: the volume has problems it could not repair\n");
    startFirstAid(true);
    QSignalSpy ended(model, &DiskManagerPageModel::actionEnded);
    ASSERT_TRUE(ended.wait(5000));
    QListWidget *rows = window->showTableView();
    ASSERT_GE(rows->count(), 1);
    // The message appears as the last row without its trailing line break, and Complete is enabled
    // even though the run failed.
    EXPECT_EQ(rows->item(rows->count() - 1)->text(), "Pumicor disk tool: the volume has problems it could not repair");
    EXPECT_TRUE(window->completeBut()->isButtonEnabled());
}

// needsUnmountStatus makes the window show Unmount. Clicking it opens a new window without that
// button, for a second run that again waits for the pause.
TEST_F(FirstAidPage, AMountedVolumeIsOfferedUnmountAndVerify)
{
    diskutil.setAnswer(
        "verifyvolume", FirstAidRun::needsUnmountStatus,
        "Finished: Verify needs /dev/sdb1 unmounted: MS-DOS FAT32 volumes are checked only while nothing uses them\n");
    startFirstAid(false);
    QSignalSpy ended(model, &DiskManagerPageModel::actionEnded);
    ASSERT_TRUE(ended.wait(5000));
    FirstAidOutputDialog *first = window;
    EXPECT_FALSE(first->unmountBut()->isHidden());
    EXPECT_TRUE(first->completeBut()->isButtonEnabled());

    first->unmountBut()->click();
    // This works because the responder overwrites window when the second output dialog is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window != first; }, 5000));
    EXPECT_TRUE(window->unmountBut()->isHidden());
    clock->advance(DiskManagerPageModel::firstAidDelayMilliseconds);
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_EQ(diskutil.runsOf("verifyvolume"),
              QList<QStringList>({{"verifyvolume", "/dev/sdb1"},
                                  {"verifyvolume", "--unmount", "--expect-uuid", "sdb1-uuid", "/dev/sdb1"}}));
}

// The utility is held and never released, so only closeWindow can end it.
TEST_F(FirstAidPage, ClosingTheWindowStopsTheUtility)
{
    diskutil.holdUntilReleased("verifyvolume");
    startFirstAid(false);
    // Waiting for the logged run ensures the process has started before it is stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !diskutil.runsOf("verifyvolume").isEmpty(); }, 5000));
    QSignalSpy ended(model, &DiskManagerPageModel::actionEnded);
    window->closeWindow();
    ASSERT_TRUE(ended.wait(5000)); // ended by the stop, not by a release
    EXPECT_FALSE(ended.front().front().toBool());
    EXPECT_FALSE(model->isFirstAidRunning());
}

} // namespace
