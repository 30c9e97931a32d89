#include "ShredHarness.h"

#include "kit/CustomTableView.h"
#include "kit/HandCursorButton.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "shredder/NtfsRefusedNotice.h"
#include "shredder/ShredProgressWindow.h"
#include "shredder/ShredderPage.h"
#include "shredder/ShredderTableModel.h"
#include "support/FakeFolders.h"
#include "support/HostileTree.h"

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

namespace {

class Page : public ::testing::Test {
protected:
    void SetUp() override
    {
        mounts->add("/", "ext4");
        mounts->add(dir.folder("win"), "ntfs3");
        page = std::make_unique<ShredderPage>(ShredderDeps{.deviceProbe = {}, .mounts = mounts});
        page->pageWidget()->show();
    }

    bool onDropPage() const { return page->dragView()->isVisible() && !page->listView()->isVisible(); }
    std::vector<std::string> listed() const
    {
        std::vector<std::string> paths;
        for (const ShredItem &row : page->shredItems())
            paths.push_back(row.url);
        return paths;
    }
    QString cell(int row, int column) const { return page->model()->index(row, column).data().toString(); }
    bool drop(ShredDropView *target, const std::vector<std::string> &paths, const QByteArray &extra = {})
    {
        QMimeData mime;
        QByteArray list = extra;
        for (const std::string &path : paths)
            list += QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded() + "\r\n";
        mime.setData("text/uri-list", list);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        static_cast<QObject *>(target)->event(&event);
        return event.isAccepted();
    }
    // Answers the Shred window: `during` runs once the run has started.
    void answerShred(const std::function<void(ShredProgressWindow *)> &during)
    {
        services.modal->responder = [this, during](QDialog *dialog) {
            auto *window = qobject_cast<ShredProgressWindow *>(dialog);
            if (!window)
                return int(QDialog::Rejected);
            EXPECT_FALSE(page->canLeave()) << "navigation waits for the window";
            window->yesButton()->click();
            during(window);
            EXPECT_TRUE(waitFor(
                [window] { return window->successBlowView()->isVisible() || window->failBlowView()->isVisible(); }));
            ended = window->successBlowView()->isVisible() ? "success" : window->failedItemLabel()->text();
            note = window->failNoteLabel()->text();
            (window->successBlowView()->isVisible() ? window->successOkButton() : window->failOkButton())->click();
            EXPECT_FALSE(window->isVisible());
            return window->result();
        };
    }

    ServicesScope services;
    FakeEraseTool tool;
    TempTree dir;
    std::shared_ptr<FakeMountTable> mounts = std::make_shared<FakeMountTable>();
    std::unique_ptr<ShredderPage> page;
    QString ended;
    QString note;
};

} // namespace

TEST_F(Page, AddingStopsAtTheRootSkipsDuplicatesAndJudgesNtfsByTheFirstItem)
{
    const std::string a = dir.sizedFile("a", 1);
    const std::string b = dir.sizedFile("b", 1);
    const std::string onNtfs = dir.sizedFile("win/x", 1);
    const struct {
        std::vector<std::string> paths;
        std::vector<std::string> rows;
        bool listPage;
        int notices;
    } cases[] = {
        {{"/"}, {}, false, 0},
        {{a, "/", b}, {a}, false, 0}, // the refresh does not run either
        {{a, a, dir.path("missing"), b}, {a, b}, true, 0},
        {{onNtfs, a}, {}, false, 1},
        {{a, onNtfs}, {a, onNtfs}, true, 0},
    };
    for (const auto &c : cases) {
        page = std::make_unique<ShredderPage>(ShredderDeps{.mounts = mounts});
        page->pageWidget()->show();
        services.modal->execCount = 0;
        services.modal->responder = [](QDialog *dialog) {
            EXPECT_TRUE(qobject_cast<NtfsRefusedNotice *>(dialog));
            static_cast<NtfsRefusedNotice *>(dialog)->yesButton()->click();
            return int(QDialog::Rejected);
        };
        page->viewDragAction(c.paths);
        EXPECT_EQ(listed(), c.rows) << c.paths.size();
        EXPECT_EQ(!onDropPage(), c.listPage) << c.paths.size();
        EXPECT_EQ(services.modal->execCount, c.notices) << c.paths.size();
    }
}

TEST_F(Page, RowsShowTheirSizeAndTypeAndTheParentFoldersResolved)
{
    const std::string folder = dir.folder("photos");
    dir.sizedFile("notes.txt", 1234);
    dir.link("via", dir.root());
    page->viewDragAction({folder, dir.path("via/notes.txt")});
    ASSERT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, ShredderTableModel::Size), "--");
    EXPECT_EQ(cell(0, ShredderTableModel::Type), "Folder");
    EXPECT_EQ(cell(1, ShredderTableModel::Name), "notes.txt");
    EXPECT_EQ(cell(1, ShredderTableModel::Size), "1.23 KB");
    EXPECT_EQ(cell(1, ShredderTableModel::Type), "txt");
    EXPECT_EQ(cell(1, ShredderTableModel::Path), QString::fromStdString(dir.path("notes.txt")))
        << "a link among the folders is resolved when the row is added";
    EXPECT_FALSE(page->valueTableView()->editTriggers() & QAbstractItemView::DoubleClicked);
}

TEST_F(Page, HeaderBoxFollowsTheRowsAndEmptyOrBackClearTheList)
{
    page->viewDragAction({dir.sizedFile("a", 1), dir.sizedFile("b", 1)});
    const auto header = [this] {
        return std::make_tuple(page->aSelectAllState(), page->selectAllImage().toStdString(),
                               page->eraserFileButton()->isButtonEnabled());
    };
    EXPECT_EQ(header(), std::make_tuple(2, std::string("checkbox-checked"), true));
    page->selectListButton(0);
    EXPECT_EQ(header(), std::make_tuple(1, std::string("checkbox-halfchecked"), true));
    page->clickButtonAction(nullptr, page->model()->index(1, ShredderTableModel::CheckBox));
    EXPECT_EQ(header(), std::make_tuple(0, std::string("checkbox-unsel"), false));
    page->setAllSelectOrNoSelect();
    EXPECT_EQ(header(), std::make_tuple(2, std::string("checkbox-checked"), true));
    page->setAllSelectOrNoSelect();
    EXPECT_EQ(header(), std::make_tuple(0, std::string("checkbox-unsel"), false));

    for (PlainImageButton *button : {page->emptylistButton(), page->backHome()}) {
        page->viewDragAction({dir.sizedFile("c", 1)});
        ASSERT_FALSE(onDropPage());
        button->click();
        EXPECT_TRUE(page->shredItems().empty());
        EXPECT_TRUE(onDropPage());
        EXPECT_EQ(header(), std::make_tuple(0, std::string("checkbox-unsel"), false));
    }
    page->setAllSelectOrNoSelect();
    EXPECT_EQ(page->aSelectAllState(), 0) << "nothing to check in an empty list";
}

TEST_F(Page, DropsOnEitherTargetTakeEveryLocalPath)
{
    const std::string a = dir.sizedFile("a", 1);
    const std::string b = dir.folder("b");
    EXPECT_TRUE(drop(page->dragFileView(), {a, b}, "https://example.org/x\r\n"));
    EXPECT_EQ(listed(), (std::vector<std::string>{a, b}));
    EXPECT_FALSE(onDropPage());
    EXPECT_TRUE(drop(page->listDragView(), {a, dir.sizedFile("c", 1)}));
    EXPECT_EQ(listed(), (std::vector<std::string>{a, b, dir.path("c")}));
}

TEST_F(Page, OpenPanelTakesTheChoiceAndCancelChangesNothing)
{
    const std::string a = dir.sizedFile("a", 1);
    services.modal->responder = [&a](QDialog *dialog) {
        auto *panel = static_cast<QFileDialog *>(dialog);
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Add");
        panel->selectFile(QString::fromStdString(a));
        return int(QDialog::Accepted);
    };
    page->addFileBut()->click();
    EXPECT_EQ(listed(), std::vector<std::string>{a});
    services.modal->responder = [](QDialog *) { return int(QDialog::Rejected); };
    page->addFileButton()->click();
    EXPECT_EQ(services.modal->openCount, 2);
    EXPECT_EQ(listed(), std::vector<std::string>{a});
}

TEST_F(Page, EnterOnATypedFolderOpensItAndOnlyTheAddButtonAdds)
{
    const std::string home = dir.folder("home/user");
    const std::string file = dir.sizedFile("home/user/notes.txt", 10);
    int accepted = 0;
    QString openedAfterEnter;
    services.modal->responder = [&](QDialog *dialog) {
        auto *panel = static_cast<QFileDialog *>(dialog);
        QObject::connect(panel, &QDialog::accepted, [&accepted] { ++accepted; });
        auto *field = panel->findChild<QLineEdit *>("fileNameEdit");
        EXPECT_TRUE(field);
        if (!field)
            return int(QDialog::Rejected);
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
    page->addFileBut()->click();
    EXPECT_EQ(listed(), std::vector<std::string>{file});
}

TEST_F(Page, ShredErasesTheCheckedRowsAndKeepsOnlyTheUncheckedOnes)
{
    dir.sizedFile("folder/data", 10);
    dir.file("folder/empty");
    const std::string file = dir.sizedFile("file", 10);
    const std::string kept = dir.sizedFile("kept", 10);
    page->viewDragAction({dir.path("folder"), file, kept});
    page->selectListButton(2);
    answerShred([](ShredProgressWindow *) {});
    page->eraserFileButton()->click();

    EXPECT_EQ(ended, "success");
    EXPECT_TRUE(page->canLeave());
    EXPECT_FALSE(exists(dir.path("folder")));
    EXPECT_FALSE(exists(file));
    EXPECT_TRUE(exists(kept));
    EXPECT_EQ(listed(), std::vector<std::string>{kept});
    EXPECT_TRUE(onDropPage());
    EXPECT_EQ(page->selectAllImage(), "checkbox-unsel");
    EXPECT_FALSE(page->eraserFileButton()->isButtonEnabled());
    EXPECT_EQ(tool.runs().size(), 2);
}

TEST_F(Page, RowsNotShreddedStayTickedAndOneNoticeNamesThemWithTheirReasons)
{
    TempTree canary;
    canary.file("target", "keep");
    const std::string a = dir.sizedFile("a", 10);
    const std::string blank = dir.file("blank");
    const std::string link = dir.link("link", canary.path("target"));
    const std::string pic = dir.sizedFile("photos/pic", 10);
    ASSERT_EQ(::link(pic.c_str(), canary.path("pic-elsewhere").c_str()), 0);
    const Canary check(canary.root());
    page->viewDragAction({a, blank, link, dir.path("photos")});
    tool.removes(false);
    answerShred([](ShredProgressWindow *) {});
    page->eraserFileButton()->click();

    EXPECT_EQ(ended, "Some items could not be shredded. They are still on the disk.");
    EXPECT_EQ(note.toStdString(), "Still on the disk: a (still there after the erase tool ended), photos (pic: not "
                                  "shredded: other names exist).\nRemoved as links, what they point to was not "
                                  "shredded: link.");
    EXPECT_EQ(listed(), (std::vector<std::string>{a, dir.path("photos")}));
    EXPECT_TRUE(std::all_of(page->shredItems().begin(), page->shredItems().end(),
                            [](const ShredItem &row) { return row.isSelect; }));
    EXPECT_FALSE(onDropPage()) << "the rows left are shown";
    EXPECT_TRUE(page->eraserFileButton()->isButtonEnabled());
    EXPECT_TRUE(exists(a));
    EXPECT_FALSE(exists(blank));
    EXPECT_FALSE(exists(link));
    EXPECT_TRUE(check.unchanged());
}

TEST_F(Page, AStoppedRunKeepsTheRowsNotShredded)
{
    const std::string a = dir.sizedFile("a", 10);
    const std::string b = dir.sizedFile("b", 10);
    page->viewDragAction({a, b});
    tool.sleepSeconds(30);
    answerShred([this](ShredProgressWindow *window) {
        ASSERT_TRUE(waitFor([this] { return tool.runs().size() == 1; }));
        window->stopButton()->click();
    });
    page->eraserFileButton()->click();
    EXPECT_EQ(ended, "The operation was canceled by the user.");
    EXPECT_EQ(note.toStdString(), "Still on the disk: a (stopped before it was fully overwritten).");
    EXPECT_EQ(tool.runs().size(), 1) << "b was never started";
    EXPECT_TRUE(exists(a));
    EXPECT_TRUE(exists(b));
    EXPECT_EQ(listed(), (std::vector<std::string>{a, b}));
}

TEST_F(Page, AStopTooLateToKeepAnythingEndsInSuccess)
{
    const std::string a = dir.sizedFile("a", 10);
    page->viewDragAction({a});
    tool.sleepSeconds(30);
    tool.finishesWhenStopped();
    answerShred([this](ShredProgressWindow *window) {
        ASSERT_TRUE(waitFor([this] { return tool.runs().size() == 1; }));
        window->stopButton()->click();
    });
    page->eraserFileButton()->click();
    EXPECT_EQ(ended, "success");
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(listed().empty());
}

TEST_F(Page, TheConfirmationNamesWhatWillBeShredded)
{
    dir.sizedFile("folder/one", 1000);
    dir.sizedFile("folder/deep/two", 1000);
    page->viewDragAction({dir.sizedFile("a.txt", 500), dir.path("folder"), dir.sizedFile("b", 1), dir.sizedFile("c", 1),
                          dir.sizedFile("d", 1)});
    page->selectListButton(4);
    QString summary;
    QString question;
    services.modal->responder = [&](QDialog *dialog) {
        auto *window = static_cast<ShredProgressWindow *>(dialog);
        summary = window->summaryLabel()->text();
        for (QLabel *label : window->makeSureView()->findChildren<QLabel *>())
            question += label->text() + "|";
        window->cancelButton()->click();
        return window->result();
    };
    page->eraserFileButton()->click();
    EXPECT_EQ(summary, "4 items, 2.50 KB in all: a.txt, folder, b and 1 more");
    EXPECT_TRUE(question.contains("Shred the checked items?"));
    EXPECT_TRUE(tool.runs().isEmpty());
}

TEST_F(Page, CancelOnTheConfirmationRunsNothing)
{
    const std::string a = dir.sizedFile("a", 10);
    page->viewDragAction({a});
    services.modal->responder = [this](QDialog *dialog) {
        EXPECT_FALSE(page->canLeave());
        auto *window = static_cast<ShredProgressWindow *>(dialog);
        EXPECT_EQ(window->eraserType()->text(), "1");
        window->cancelButton()->click();
        return window->result();
    };
    page->eraserFileButton()->click();
    EXPECT_TRUE(page->canLeave());
    EXPECT_TRUE(tool.runs().isEmpty());
    EXPECT_EQ(listed(), std::vector<std::string>{a});
    EXPECT_FALSE(onDropPage());
}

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

    window.closeWindow(); // as Stop: the run decides when the window may go
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(owner.cancels, 1);
    EXPECT_FALSE(window.shredNodeLabel()->isVisible());
    EXPECT_FALSE(window.pathLabel()->isVisible());
    EXPECT_TRUE(window.cancelNodeLabel()->isVisible());
    EXPECT_FALSE(window.stopButton()->isButtonEnabled());
    window.stopButton()->click();
    EXPECT_EQ(owner.cancels, 1);

    window.showFailView();
    EXPECT_EQ(shown(), "0001");
    window.failOkButton()->click();
    EXPECT_FALSE(window.isVisible());
}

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
