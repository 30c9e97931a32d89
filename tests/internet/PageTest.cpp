/*
 * Shows the page's widget and drives it as a person would. It clicks buttons found by object name,
 * presses on a row's name cell and sends clicks to a row's box through its cell delegate. Tests
 * then check which face is visible, the list models' cells and decoration names, the labels, and
 * whether Clean is enabled. Dialogs go through services.modal, whose responder answers them inside
 * the test and whose counts tell how many were shown.
 */
#include "PageDoubles.h"

#include "internet/BrowserTableModel.h"
#include "internet/BrowserTableView.h"
#include "internet/CloseBrowserDialog.h"
#include "internet/InternetCleanupPage.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "support/Doubles.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// What only the widgets show: which face is up, the two lists and the texts over them, Clean,
// the prompt and the notices, and that clicks reach the model. What the page decides is in
// PageModelTest.

namespace {

class InternetPage : public ::testing::Test {
protected:
    ServicesScope services;
    BrowserFixture fixture;
    PageDoubles doubles;
    std::unique_ptr<InternetCleanupPage> page;

    void SetUp() override
    {
        page = std::make_unique<InternetCleanupPage>(doubles.deps(fixture));
        // Shown so that isVisible can tell the faces apart; a widget whose window is hidden never
        // reads visible.
        page->pageWidget()->show();
    }

    template <typename T> T *find(const char *name) const
    {
        T *found = page->pageWidget()->findChild<T *>(name);
        // A missing widget fails the test with its name, and the pointer returned is then null.
        EXPECT_TRUE(found) << name;
        return found;
    }
    // The face up: "startFace", "scanningFace" or "resultsFace".
    std::string face() const
    {
        // The names of all visible faces run together, so two faces up at once match no expected
        // name.
        std::string up;
        for (const char *name : {"startFace", "scanningFace", "resultsFace"})
            if (find<QWidget>(name)->isVisible())
                up += name;
        return up;
    }
    InternetCleanupPageModel &model() const { return page->model(); }
    void scan()
    {
        ASSERT_TRUE(doUntil(model(), &InternetCleanupPageModel::scanEnded, [this] { click("scanButton"); }));
    }
    void clean()
    {
        ASSERT_TRUE(doUntil(model(), &InternetCleanupPageModel::cleaned, [this] { click("cleanButton"); }));
    }
    void click(const char *button) { find<TextImageButton>(button)->click(); }
    QString cell(const char *list, int row, int column, int role = Qt::DisplayRole) const
    {
        const QAbstractItemModel *rows = find<BrowserTableView>(list)->model();
        // Decoration cells read as text give an icon name, such as checkbox-checked.
        return rows->data(rows->index(row, column), role).toString();
    }
    int rowOf(const QString &browser) const { return ::rowOf(model().browsers(), browser); }
    // A press on a row's name, as a click on it makes.
    void press(const char *list, int row)
    {
        auto *view = find<BrowserTableView>(list);
        // The centre of the name cell in viewport coordinates, where both the press and the
        // release land.
        const QRect rect = view->visualRect(view->model()->index(row, BrowserTableModel::Name));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // A click on a row's box, as its cell reports it.
    void tick(const char *list, int row)
    {
        auto *view = find<BrowserTableView>(list);
        // The Select column's delegate is taken to be a CheckButtonCell; the click goes to its
        // delegate with that cell and the row's Select index.
        auto *box = static_cast<CheckButtonCell *>(view->itemDelegateForColumn(BrowserTableModel::Select));
        box->delegate()->clickButtonAction(box, view->model()->index(row, BrowserTableModel::Select));
    }
};

} // namespace

TEST_F(InternetPage, TheFacesTheListsAndTheTextsFollowTheScanAndTheRowsChosen)
{
    EXPECT_EQ(page->toolId(), 7);
    EXPECT_EQ(face(), "startFace");
    QSignalSpy scanned(&model(), &InternetCleanupPageModel::scanEnded);
    // Clicked directly rather than through scan(), so the scanning face can be seen before the
    // event loop hands back the scan.
    find<TextImageButton>("scanButton")->click();
    EXPECT_EQ(face(), "scanningFace");
    ASSERT_TRUE(scanned.wait(10000));
    EXPECT_EQ(face(), "resultsFace");

    ASSERT_EQ(find<BrowserTableView>("browserList")->model()->rowCount(), 4);
    // The views' current rows follow the model: browser 0 is chosen and no kind is.
    EXPECT_EQ(find<BrowserTableView>("browserList")->rowNum(), 0);
    EXPECT_EQ(find<BrowserTableView>("kindList")->rowNum(), -1);
    EXPECT_EQ(find<QLabel>("nameLabel")->text(), "Safari.app");
    // The name cell and the label differ: the cell reads "Safari " while the label reads
    // "Safari.app".
    EXPECT_EQ(cell("browserList", 0, BrowserTableModel::Name), "Safari ");
    EXPECT_EQ(cell("browserList", 0, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-checked");
    EXPECT_EQ(find<BrowserTableView>("kindList")->model()->rowCount(), 6);

    const int chrome = rowOf("Google Chrome");
    press("browserList", chrome);
    // Pressing a row chooses it in the model, which moves the view's current row and changes the
    // labels and the kind list.
    EXPECT_EQ(find<BrowserTableView>("browserList")->rowNum(), chrome);
    EXPECT_EQ(find<QLabel>("nameLabel")->text(), "Google Chrome");
    EXPECT_EQ(find<QLabel>("profilesLabel")->text(), "Profile: Default");
    EXPECT_EQ(cell("kindList", 0, BrowserTableModel::Name), "Browsing History");
    EXPECT_EQ(cell("kindList", 0, BrowserTableModel::Size), "7 Items");
    press("kindList", 2);
    EXPECT_EQ(find<BrowserTableView>("kindList")->rowNum(), 2);
    EXPECT_EQ(find<BrowserTableView>("browserList")->rowNum(), chrome);

    find<PlainImageButton>("backButton")->click();
    EXPECT_EQ(face(), "startFace");
}

TEST_F(InternetPage, TheBoxesAndCleanFollowTheTicks)
{
    scan();
    for (const char *name : {"Safari.app", "Google Chrome", "Firefox ESR"})
        tick("browserList", rowOf(name));
    const int opera = rowOf("Opera");
    press("browserList", opera);
    const int kinds = find<BrowserTableView>("kindList")->model()->rowCount();
    tick("kindList", 0);
    EXPECT_EQ(cell("kindList", 0, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-unsel");
    // With one kind unticked, Opera is half-checked and Clean stays enabled.
    EXPECT_EQ(cell("browserList", opera, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-halfchecked");
    EXPECT_TRUE(find<TextImageButton>("cleanButton")->isButtonEnabled());
    // Once the remaining kinds are unticked, Opera is unselected and Clean turns off.
    for (int row = 1; row < kinds; ++row)
        tick("kindList", row);
    EXPECT_EQ(cell("browserList", opera, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-unsel");
    EXPECT_FALSE(find<TextImageButton>("cleanButton")->isButtonEnabled());
    // Ticking Opera's own box checks its kinds again.
    tick("browserList", opera);
    EXPECT_EQ(cell("kindList", 0, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-checked");
    EXPECT_TRUE(find<TextImageButton>("cleanButton")->isButtonEnabled());
}

TEST_F(InternetPage, ThePromptNamesTheRunningBrowserAndItsCloseButtonLetsCleanGoOn)
{
    scan();
    // Opera's pid 77 is read as running when Clean asks.
    doubles.running = {{77, 770, "Opera", {}, {}}};
    QString note;
    services.modal->responder = [&note](QDialog *dialog) {
        // Any other dialog is rejected at once.
        if (!qobject_cast<CloseBrowserDialog *>(dialog))
            return int(QDialog::Rejected);
        auto *label = dialog->findChild<QLabel *>("noteLabel");
        auto *close = dialog->findChild<TextImageButton *>("closeButton");
        EXPECT_TRUE(label && close);
        if (!label || !close)
            return int(QDialog::Rejected);
        note = label->text();
        // The close button decides the dialog's result, and that result is returned as exec's
        // would be.
        close->click();
        return dialog->result();
    };
    clean();
    EXPECT_EQ(note, "Please close your Opera browser to start clean!");
    EXPECT_EQ(doubles.ended, std::vector<int>{77});
    // Everything was cleaned, so Clean is off and the kinds' boxes are empty.
    EXPECT_FALSE(find<TextImageButton>("cleanButton")->isButtonEnabled());
    EXPECT_EQ(cell("kindList", 0, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-unsel");
}

TEST_F(InternetPage, SafariNoticeThroughTheOwnDialog)
{
    scan();
    doubles.safariWritable = false;
    clean();
    // One exec: the Safari notice, run once.
    EXPECT_EQ(services.modal->execCount, 1);
    EXPECT_EQ(cell("browserList", rowOf("Safari.app"), BrowserTableModel::Select, Qt::DecorationRole),
              "checkbox-checked");
}

TEST_F(InternetPage, WhatCleanLeavesIsNamedInOneNotice)
{
    ASSERT_TRUE(breakDownloadHistory(fixture));
    scan();
    QStringList texts;
    services.modal->responder = [&texts](QDialog *dialog) {
        // Every label of any dialog opened is kept, then the dialog is accepted.
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        return int(QDialog::Accepted);
    };
    clean();
    // One dialog is opened for everything the clean left.
    EXPECT_EQ(services.modal->openCount, 1);
    EXPECT_TRUE(texts.contains("Some browser data could not be cleaned.")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.filter("Google Chrome, Download History: ").filter("downloads_url_chains").size() == 1)
        << texts.join("|").toStdString();
    // Chrome's Download History stays ticked, so Chrome's box is half-checked.
    EXPECT_EQ(cell("browserList", rowOf("Google Chrome"), BrowserTableModel::Select, Qt::DecorationRole),
              "checkbox-halfchecked");
}

// A picture of the results for a person to look at; only when PUMICOR_SCREENSHOT_DIR is set.
TEST_F(InternetPage, Screenshot)
{
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PUMICOR_SCREENSHOT_DIR is not set";
    // The folder is made, with its parents, if it is missing.
    QDir().mkpath(dir);
    scan();
    press("browserList", rowOf("Google Chrome"));
    // Unticks one of Chrome's kinds, so the picture shows a half-checked row.
    tick("kindList", 1);
    EXPECT_TRUE(page->pageWidget()->grab().save(dir + "/internet-results.png"));
}
