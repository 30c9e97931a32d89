/*
 * Drives the shredder page through its widgets, which are found by object name under the page
 * widget, and checks the model's rows and which widgets are visible afterwards. Each fixture has a
 * fake mount table with an ext4 root and an ntfs3 folder, a fake erase tool, a temporary tree and
 * the services' doubles, and it shows the page before each test. A test sets
 * services.modal->responder before the click that opens a dialog. The responder then acts on that
 * dialog while it is open and returns the dialog result code. The last three tests build the Shred
 * window and the notice on their own, without a page.
 */
#include "ShredHarness.h"

#include "kit/CustomTableView.h"
#include "kit/HandCursorButton.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "shredder/NtfsRefusedNotice.h"
#include "shredder/ShredDropView.h"
#include "shredder/ShredProgressWindow.h"
#include "shredder/ShredderPage.h"
#include "support/FakeFolders.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

// What only the widgets show: which face is up, the header box and Shred, the Shred window's
// views, and that drops, clicks and the open panel reach the model. What the page decides is
// in PageModelTest.

namespace {

// Members are built in declaration order, so mounts exists before page takes it into its deps; the
// page and this fixture share the same table, so the folders added in SetUp reach the page.
class ShredderPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Any path under the "win" folder is on an ntfs3 mount, which is what the drop-refusal
        // case in the first test relies on.
        mounts->add("/", "ext4");
        mounts->add(dir.folder("win"), "ntfs3");
        // isVisible is false for every widget whose window was never shown, so onDropFace needs
        // the page on screen.
        page.pageWidget()->show();
    }

    // A missing name fails the test with that name in the message, but the caller still gets null
    // back and goes on.
    template <typename T> T *find(const char *name)
    {
        T *found = page.pageWidget()->findChild<T *>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Both faces are checked, so a state in which both or neither is shown does not count as the
    // drop face.
    bool onDropFace() { return find<QWidget>("dropFace")->isVisible() && !find<QWidget>("listFace")->isVisible(); }
    // The model's row urls in row order, for comparing whole lists at once.
    std::vector<std::string> listed()
    {
        std::vector<std::string> paths;
        for (const ShredItem &row : page.model().rows())
            paths.push_back(row.url);
        return paths;
    }
    // Builds a text/uri-list with CRLF after each entry. The extra bytes come first, unchanged, so
    // a test can add a non-file URL. The event goes straight to the named view's event(), and that
    // view's override is reached through the public QObject entry point. It starts unaccepted, so
    // the return value tells whether the view took the drop.
    bool drop(const char *target, const std::vector<std::string> &paths, const QByteArray &extra = {})
    {
        QMimeData mime;
        QByteArray list = extra;
        for (const std::string &path : paths)
            list += QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n";
        mime.setData("text/uri-list", list);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        static_cast<QObject *>(find<ShredDropView>(target))->event(&event);
        return event.isAccepted();
    }

    ServicesScope services;
    FakeEraseTool tool;
    TempTree dir;
    std::shared_ptr<FakeMountTable> mounts = std::make_shared<FakeMountTable>();
    ShredderPage page{ShredderDeps{.deviceProbe = {}, .mounts = mounts}};
};

} // namespace

// The web URL in the first drop is skipped and only the two local paths are listed. The second
// drop repeats a, so only c is added, giving three rows.
TEST_F(ShredderPageTest, DropsOnEitherTargetTakeEveryLocalPathAndNtfsIsRefusedWithANotice)
{
    const std::string a = dir.sizedFile("a", 1);
    const std::string b = dir.folder("b");
    EXPECT_TRUE(onDropFace());
    EXPECT_TRUE(drop("dropTarget", {a, b}, "https://example.org/x\r\n"));
    EXPECT_EQ(listed(), (std::vector<std::string>{a, b}));
    EXPECT_FALSE(onDropFace());
    EXPECT_TRUE(drop("listDropTarget", {a, dir.sizedFile("c", 1)}));
    EXPECT_EQ(listed(), (std::vector<std::string>{a, b, dir.path("c")}));
    EXPECT_EQ(find<CustomTableView>("rows")->model()->rowCount(), 3);
    // Rows must not open an editor on double click.
    EXPECT_FALSE(find<CustomTableView>("rows")->editTriggers() & QAbstractItemView::DoubleClicked);

    // The first dialog must be the notice. Clicking its yes button closes it, and the responder
    // reports Rejected.
    services.modal->responder = [](QDialog *dialog) {
        auto *notice = qobject_cast<NtfsRefusedNotice *>(dialog);
        EXPECT_TRUE(notice);
        if (notice)
            notice->yesButton()->click();
        return int(QDialog::Rejected);
    };
    // The file sits under the ntfs3 folder, so it raises exactly one notice and the list stays at
    // three rows.
    drop("listDropTarget", {dir.sizedFile("win/x", 1)});
    EXPECT_EQ(services.modal->execCount, 1);
    EXPECT_EQ(listed().size(), 3u);
}

// Both rows start ticked, so the first tick-all click clears every tick and disables Shred, and
// the second click ticks them again.
TEST_F(ShredderPageTest, TheHeaderBoxAndShredFollowTheTicksAndEmptyOrBackShowTheDropFace)
{
    page.model().add({dir.sizedFile("a", 1), dir.sizedFile("b", 1)});
    auto *tickAll = find<QPushButton>("tickAllButton");
    auto *shred = find<TextImageButton>("shredButton");
    EXPECT_TRUE(shred->isButtonEnabled());
    tickAll->click();
    EXPECT_EQ(page.model().ticks(), ShredderPageModel::Ticks::None);
    EXPECT_FALSE(shred->isButtonEnabled());
    tickAll->click();
    EXPECT_TRUE(shred->isButtonEnabled());

    // Each button starts from a fresh row, because the previous round emptied the list; both
    // buttons must empty it and go back to the drop face.
    for (const char *button : {"emptyButton", "backButton"}) {
        page.model().add({dir.sizedFile("c", 1)});
        ASSERT_FALSE(onDropFace());
        find<PlainImageButton>(button)->click();
        EXPECT_TRUE(page.model().rows().empty()) << button;
        EXPECT_TRUE(onDropFace()) << button;
    }
}

// The panel's accept button must read "Add". Choosing a and accepting lists exactly a; a cancelled
// second panel still counts as opened and leaves the list as it was.
TEST_F(ShredderPageTest, OpenPanelTakesTheChoiceAndCancelChangesNothing)
{
    const std::string a = dir.sizedFile("a", 1);
    services.modal->responder = [&a](QDialog *dialog) {
        auto *panel = static_cast<QFileDialog *>(dialog);
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Add");
        panel->selectFile(QString::fromStdString(a));
        return int(QDialog::Accepted);
    };
    find<TextImageButton>("addButton")->click();
    EXPECT_EQ(listed(), std::vector<std::string>{a});
    services.modal->responder = [](QDialog *) { return int(QDialog::Rejected); };
    find<PlainImageButton>("listAddButton")->click();
    EXPECT_EQ(services.modal->openCount, 2);
    EXPECT_EQ(listed(), std::vector<std::string>{a});
}

// Typing a folder and pressing Enter must move into it and clear the field without accepting.
// Neither the Open button with nothing chosen nor Enter on a typed file accepts. Only the button
// with a typed file does, so exactly notes.txt is added.
TEST_F(ShredderPageTest, EnterOnATypedFolderOpensItAndOnlyTheAddButtonAdds)
{
    const std::string home = dir.folder("home/user");
    const std::string file = dir.sizedFile("home/user/notes.txt", 10);
    int accepted = 0;
    services.modal->responder = [&](QDialog *dialog) {
        auto *panel = static_cast<QFileDialog *>(dialog);
        QObject::connect(panel, &QDialog::accepted, [&accepted] { ++accepted; });
        auto *field = panel->findChild<QLineEdit *>("fileNameEdit");
        EXPECT_TRUE(field);
        if (!field)
            return int(QDialog::Rejected);
        // The path is tried with and without a trailing slash. Resetting to "/" each round makes
        // the second navigation start from the same place as the first.
        for (const QString &typed : {QString::fromStdString(home), QString::fromStdString(home) + "/"}) {
            panel->setDirectory("/");
            field->setFocus();
            field->setText(typed);
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_EQ(panel->directory().absolutePath(), QString::fromStdString(home)) << typed.toStdString();
            EXPECT_TRUE(field->text().isEmpty());
        }
        // The folder opened is not chosen by that: Add with nothing selected adds nothing.
        panel->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open)->click();
        EXPECT_EQ(accepted, 0);
        // A typed file and Enter add nothing either; the Add button does.
        field->setText("notes.txt");
        QTest::keyClick(field, Qt::Key_Enter);
        EXPECT_EQ(accepted, 0);
        panel->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open)->click();
        EXPECT_EQ(accepted, 1);
        return panel->result();
    };
    find<TextImageButton>("addButton")->click();
    EXPECT_EQ(listed(), std::vector<std::string>{file});
}

// Stop case: the fake tool sleeps 30 s, so the run is still on a when Stop is clicked. It ends on
// the fail view with both files kept and the list shown. Without stopping, the tool exits at once,
// the success view shows, the rows empty and the drop face returns.
TEST_F(ShredderPageTest, TheShredWindowConfirmsShowsTheRunAndItsEnd)
{
    const std::string a = dir.sizedFile("a", 10);
    const std::string b = dir.sizedFile("b", 10);
    const struct {
        bool stop;
        const char *view; // the end view shown
        const char *title;
        const char *note;
        std::vector<std::string> left;
    } cases[] = {
        {true,
         "fail",
         "The operation was canceled by the user.",
         "Still on the disk: a (stopped before it was fully overwritten).",
         {a, b}},
        {false, "success", "", "", {}},
    };
    for (const auto &c : cases) {
        // The sleep is an environment value that the fake tool reads each time it runs, so it can
        // change between cases.
        tool.sleepSeconds(c.stop ? 30 : 0);
        page.model().add({a, b});
        QString summary;
        QString ended;
        QString note;
        services.modal->responder = [&](QDialog *dialog) {
            auto *window = qobject_cast<ShredProgressWindow *>(dialog);
            if (!window)
                return int(QDialog::Rejected);
            // While the window is open, the page must refuse to be left.
            EXPECT_FALSE(page.canLeave()) << "navigation waits for the window";
            summary = window->summaryLabel()->text();
            EXPECT_EQ(window->eraserType()->text(), "1");
            window->yesButton()->click();
            if (c.stop) {
                // Wait until the tool has logged its run and the path label names a, so that Stop
                // lands in the middle of the run rather than before it.
                EXPECT_TRUE(waitFor([this] { return tool.runs().size() == 1; }));
                EXPECT_TRUE(waitFor([window] { return window->pathLabel()->toolTip().endsWith("/a"); }));
                window->stopButton()->click();
            }
            EXPECT_TRUE(waitFor(
                [window] { return window->successBlowView()->isVisible() || window->failBlowView()->isVisible(); }));
            const bool success = window->successBlowView()->isVisible();
            ended = success ? "success" : "fail";
            note = window->failNoteLabel()->text();
            EXPECT_EQ(window->failedItemLabel()->text(), success ? QString() : QString(c.title));
            (success ? window->successOkButton() : window->failOkButton())->click();
            EXPECT_FALSE(window->isVisible());
            return window->result();
        };
        find<TextImageButton>("shredButton")->click();
        // Two 10-byte files make 20 bytes, which the summary shows as 0.02 KB, followed by the
        // names in order.
        EXPECT_EQ(summary.toStdString(), "2 items, 0.02 KB in all: a, b");
        EXPECT_EQ(ended, c.view);
        EXPECT_EQ(note, c.note);
        EXPECT_TRUE(page.canLeave());
        EXPECT_EQ(listed(), c.left);
        EXPECT_EQ(onDropFace(), c.left.empty());
    }
}

// The window needs no page: a delegate counts starts and cancels. shown() gives one digit per view
// in the order confirm, progress, success, fail, so "1000" means only the confirm view is up.
TEST(ShredWindow, ViewsFollowTheRunAndStopHoldsUntilTheEnd)
{
    ServicesScope services;
    struct Owner : ShredProgressWindowDelegate {
        void doDeleteButtonClick() override { ++starts; }
        void cancelShred() override { ++cancels; }
        int starts = 0;
        int cancels = 0;
    } owner;
    ShredProgressWindow window;
    window.setDelegate(&owner);
    window.show();
    const auto shown = [&window] {
        std::string views;
        for (QWidget *view :
             {window.makeSureView(), window.progressBlowView(), window.successBlowView(), window.failBlowView()})
            views += view->isVisible() ? '1' : '0';
        return views;
    };
    EXPECT_EQ(shown(), "1000");
    EXPECT_EQ(window.progressValue(), 10);

    window.yesButton()->click();
    EXPECT_EQ(shown(), "0100");
    EXPECT_EQ(owner.starts, 1);
    EXPECT_EQ(window.titleLabel()->text(), "Pumicor");
    window.changeProgressValue(40, "/some/path");
    EXPECT_EQ(window.progressValue(), 40);
    EXPECT_EQ(window.pathLabel()->toolTip(), "/some/path");

    // closeWindow during a run cancels once but keeps the window up, swaps the path label for the
    // cancel label and disables Stop. A further Stop click must not cancel again.
    window.closeWindow(); // as Stop: the run decides when the window may go
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(owner.cancels, 1);
    EXPECT_FALSE(window.shredNodeLabel()->isVisible());
    EXPECT_FALSE(window.pathLabel()->isVisible());
    EXPECT_TRUE(window.cancelNodeLabel()->isVisible());
    EXPECT_FALSE(window.stopButton()->isButtonEnabled());
    window.stopButton()->click();
    EXPECT_EQ(owner.cancels, 1);

    // Only the end view lets the window go: failOkButton hides it.
    window.showFailView();
    EXPECT_EQ(shown(), "0001");
    window.failOkButton()->click();
    EXPECT_FALSE(window.isVisible());
}

// The link must open one URL through the workspace double, ending in /web/support.html. Yes closes
// the notice, and runModal gives back that Rejected result.
TEST(NtfsNotice, OkEndsItAndTheLinkOpensTheSupportPage)
{
    ServicesScope services;
    NtfsRefusedNotice notice(services.workspace);
    services.modal->responder = [&notice](QDialog *) {
        notice.linkButton()->click();
        notice.yesButton()->click();
        EXPECT_FALSE(notice.isVisible());
        return notice.result();
    };
    EXPECT_EQ(notice.runModal(), QDialog::Rejected);
    ASSERT_EQ(services.workspace->urls().size(), 1);
    EXPECT_TRUE(services.workspace->urls().front().toLocalFile().endsWith("/web/support.html"));
}
