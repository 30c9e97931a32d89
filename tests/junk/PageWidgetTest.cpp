// What the Junk Cleaner's widgets show of its model, and that clicks reach it.
#include "JunkPageFixture.h"

#include "app/PageSwitcher.h"
#include "junk/JunkCategoryRow.h"
#include "junk/JunkCleanerPage.h"
#include "kit/AlertWindow.h"
#include "kit/CustomTableView.h"
#include "kit/PanelBackdrop.h"
#include "kit/PlainImageButton.h"
#include "kit/TextImageButton.h"
#include "kit/ToolController.h"
#include "platform/WindowShell.h"
#include "support/DarkTheme.h"

#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// A label may hold HTML, so its text is turned into plain text before being compared.
QString plain(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

class JunkPageWidgets : public ::testing::Test, public JunkPageFixture {
protected:
    // When the widget is missing, a failure naming it is recorded and the null pointer is still
    // returned.
    template <typename T = QWidget> T *named(const char *name)
    {
        T *widget = page.pageWidget()->findChild<T *>(name);
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    QString text(const char *label) { return named<QLabel>(label)->text(); }
    // isHidden checks only the widget's own hidden flag, so this works even if the page was never
    // shown.
    bool shown(const char *panel) { return !named(panel)->isHidden(); }
    // Rows are looked for only under the review panel. There are six after a scan.
    QList<JunkCategoryRow *> rows() { return named("review")->findChildren<JunkCategoryRow *>(); }
    bool clickScan()
    {
        named<TextImageButton>("scan")->click();
        return waitUntil([&] { return rows().size() == 6; });
    }

    JunkCleanerPage page{deps()};
};

} // namespace

TEST_F(JunkPageWidgets, TheReviewAndTheFileListShowTheModel)
{
    named<TextImageButton>("scan")->click();
    EXPECT_TRUE(shown("scanning"));
    EXPECT_TRUE(named("scan")->isHidden());
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 6; }));
    EXPECT_FALSE(shown("start"));
    EXPECT_TRUE(shown("review"));

    EXPECT_EQ(rows()[0]->sizeLabel()->text(), "2.00 KB");
    EXPECT_EQ(rows()[0]->checkBoxImage(), "checkbox-checked");
    EXPECT_FALSE(rows()[1]->checkBox()->isEnabled()) << "no items";
    EXPECT_TRUE(rows()[1]->detailButton()->isHidden());
    EXPECT_EQ(rows()[4]->titleLabel()->text(), "Trash Bin");
    EXPECT_FALSE(rows()[4]->detailButton()->isHidden());
    // The detail button sits 72 px from the row's left edge plus the width of the title.
    EXPECT_EQ(rows()[4]->detailButton()->x(), int(72 + JunkCategoryRow::titleWidth("Trash Bin")));
    EXPECT_EQ(plain(named<QLabel>("summary")), "2.00 KB Junk selected");
    EXPECT_TRUE(named<TextImageButton>("clean")->isButtonEnabled());

    rows()[0]->detailButton()->click();
    EXPECT_TRUE(shown("files"));
    EXPECT_FALSE(shown("review"));
    EXPECT_EQ(text("filesTitle"), "System Junk");
    EXPECT_EQ(named<CustomTableView>("fileList")->model()->rowCount(), 2);
    EXPECT_EQ(text("filesSelection"), "Selected 2 item(s), Size: 2.00 KB");
    named<PlainImageButton>("selectAll")->click();
    // With every item ticked, selectAll unticks them all.
    EXPECT_EQ(text("filesSelection"), "Selected 0 item(s), Size: 0 byte");

    named<PlainImageButton>("backToReview")->click();
    EXPECT_TRUE(shown("review"));
    EXPECT_EQ(rows()[0]->checkBoxImage(), "checkbox-unsel");
    rows()[4]->checkBox()->click();
    EXPECT_EQ(rows()[4]->checkBoxImage(), "checkbox-checked");
    // Only the 10-byte trash entry is ticked now, and it reads 0.01 KB.
    EXPECT_EQ(plain(named<QLabel>("summary")), "0.01 KB Junk selected");
}

TEST_F(JunkPageWidgets, CleaningHoldsNavigationAndShowsTheOutcome)
{
    QStringList notices;
    // Every modal dialog is answered at once with Accepted. Alerts are recorded as
    // "message|detail" so the notice can be checked without showing any window.
    scope.modal->responder = [&notices](QDialog *dialog) {
        if (auto *alert = qobject_cast<AlertWindow *>(dialog))
            notices.append(alert->message() + "|" + alert->detail());
        return int(QDialog::Accepted);
    };
    PageSwitcher man;
    auto owned = std::make_unique<JunkCleanerPage>(deps());
    JunkCleanerPage &tool = *owned;
    // The switcher takes ownership of the page; tool stays a reference to it.
    man.addView(std::move(owned));
    const auto row = [&](int index) { return tool.pageWidget()->findChildren<JunkCategoryRow *>().at(index); };
    const auto child = [&](const char *name) { return tool.pageWidget()->findChild<QWidget *>(name); };
    ASSERT_TRUE(JunkPageFixture::scan(tool.model()));
    remover->failing = {cache("a")};
    remover->hold = true;

    static_cast<TextImageButton *>(child("clean"))->click();
    EXPECT_FALSE(tool.canLeave());
    // While the clean runs, neither the page nor the switcher allows moving away.
    EXPECT_FALSE(man.checkCanClick(3));
    EXPECT_FALSE(child("backHome")->isEnabled());
    EXPECT_FALSE(row(0)->checkBox()->isEnabled());
    EXPECT_FALSE(row(0)->detailButton()->isEnabled());
    EXPECT_FALSE(row(0)->loadingView()->isHidden());
    EXPECT_TRUE(row(3)->loadingView()->isHidden()) << "nothing ticked there";
    EXPECT_EQ(static_cast<QLabel *>(child("summary"))->text(), "Cleaning junk files, please wait...");

    remover->hold = false;
    // canLeave turns true again only once the clean is over.
    ASSERT_TRUE(waitUntil([&] { return tool.canLeave(); }));
    EXPECT_TRUE(man.checkCanClick(3));
    EXPECT_TRUE(row(0)->loadingView()->isHidden());
    EXPECT_TRUE(row(0)->detailButton()->isEnabled());
    EXPECT_EQ(row(0)->sizeLabel()->text(), "1.50 KB");
    // This reads 0.50 KB rather than the model test's 0.51 KB because the Trash Bin isn't ticked
    // here, so only b's 500 bytes go.
    EXPECT_EQ(plain(static_cast<QLabel *>(child("summary"))),
              "0.50 KB junk files have been removed from your computer.");
    EXPECT_FALSE(child("done")->isHidden());
    EXPECT_TRUE(static_cast<TextImageButton *>(child("clean"))->isButtonEnabled())
        << "the item that failed is still ticked";
    EXPECT_TRUE(child("backHome")->isEnabled());
    EXPECT_EQ(notices, QStringList{"Some files that require admin access can't be removed!|"
                                   + QString::fromStdString(cache("a")) + ": permission denied"});
}

TEST_F(JunkPageWidgets, ASecondScanShowsSixFreshRows)
{
    ASSERT_TRUE(clickScan());
    ASSERT_TRUE(clean(page.model()));
    const QList<JunkCategoryRow *> first = rows();
    // A QPointer becomes null when its row is deleted, which lets the check after the second scan
    // see that the old rows were destroyed.
    std::vector<QPointer<JunkCategoryRow>> old(first.begin(), first.end());

    named<PlainImageButton>("backHome")->click();
    EXPECT_TRUE(shown("start"));
    EXPECT_FALSE(shown("review"));
    EXPECT_TRUE(named("done")->isHidden());
    EXPECT_FALSE(named("scan")->isHidden());

    ASSERT_TRUE(clickScan());
    for (const auto &gone : old)
        EXPECT_TRUE(gone.isNull()) << "the earlier rows are gone";
    EXPECT_EQ(rows().size(), 6);
}

TEST(JunkPageLook, TheReviewAndTheFileListReadTheSameUnderADarkTheme)
{
    JunkPageFixture home;
    // The lambda shows the page in a window of tool-page size, scans, and returns two pictures:
    // the review, then System Junk's file list.
    EXPECT_TRUE(looksTheSameUnderADarkTheme([&home] {
        platform::WindowShell window;
        window.setContentSize(QSize(kToolPageWidth, kToolPageHeight));
        JunkCleanerPage page(home.deps());
        page.pageWidget()->setParent(window.contentView());
        page.pageWidget()->show();
        page.pageWidget()->findChild<TextImageButton *>("scan")->click();
        EXPECT_TRUE(waitUntil([&] { return page.model().categories().size() == 6; }));
        std::vector<QImage> pictures{picture(&window)};
        page.model().openCategory(0);
        pictures.push_back(picture(&window));
        return pictures;
    }));
}
