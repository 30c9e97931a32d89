#include "BrowserFixture.h"

#include "internet/BrowserTableModel.h"
#include "internet/BrowserTableView.h"
#include "internet/CloseBrowserDialog.h"
#include "internet/InternetCleanupPage.h"
#include "kit/TextImageButton.h"
#include "support/Doubles.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

class InternetPage : public ::testing::Test {
protected:
    ServicesScope services;
    BrowserFixture fixture;
    std::vector<platform::RunningApplication> running;
    std::vector<int> ended;
    bool safariWritable = true;
    std::unique_ptr<InternetCleanupPage> page;

    void SetUp() override
    {
        InternetCleanupDeps deps = fixture.deps();
        deps.running = [this] { return running; };
        deps.end = [this](const platform::RunningApplication &app) {
            ended.push_back(app.pid);
            return platform::RunningApplications::Quit::Sent;
        };
        deps.isRunning = [](const platform::RunningApplication &) { return false; };
        deps.writable = [this](const std::string &) { return safariWritable; };
        page = std::make_unique<InternetCleanupPage>(deps);
    }

    void scan()
    {
        QSignalSpy scanned(&page->cleanup(), &InternetCleanup::scanEnded);
        page->scanButton()->click();
        ASSERT_TRUE(scanned.count() == 1 || scanned.wait(10000));
    }
    void clean()
    {
        QSignalSpy cleaned(&page->cleanup(), &InternetCleanup::cleaned);
        page->cleanButton()->click();
        ASSERT_TRUE(cleaned.count() == 1 || cleaned.wait(10000));
    }
    QString cell(BrowserTableModel *model, int row, int column, int role = Qt::DisplayRole) const
    {
        return model->data(model->index(row, column), role).toString();
    }
    int rowOf(const QString &browser) const
    {
        for (int row = 0; row < page->leftModel()->rowCount(); ++row)
            if (page->leftModel()->node(row)->name == browser)
                return row;
        return -1;
    }
};

} // namespace

TEST_F(InternetPage, ScanShowsTheFirstBrowserAndItsKinds)
{
    EXPECT_EQ(page->state(), InternetCleanupPage::State::Start);
    EXPECT_EQ(page->toolId(), 7);
    scan();
    EXPECT_EQ(page->state(), InternetCleanupPage::State::Results);
    ASSERT_EQ(page->leftModel()->rowCount(), 4);
    EXPECT_EQ(page->broSelectIndex(), 0);
    EXPECT_EQ(page->leftTableView()->rowNum(), 0);
    EXPECT_EQ(page->rightTableView()->rowNum(), -1);
    EXPECT_EQ(page->nameLabel()->text(), "Safari.app");
    EXPECT_EQ(cell(page->leftModel(), 0, BrowserTableModel::Name), "Safari ");
    EXPECT_EQ(cell(page->leftModel(), 0, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-checked");
    EXPECT_EQ(page->rightModel()->rowCount(), 6);

    const int chrome = rowOf("Google Chrome");
    page->shouldSelectRow(page->leftTableView(), chrome);
    EXPECT_EQ(page->nameLabel()->text(), "Google Chrome");
    EXPECT_EQ(cell(page->rightModel(), 0, BrowserTableModel::Name), "Browsing History");
    EXPECT_EQ(cell(page->rightModel(), 0, BrowserTableModel::Size), "7 Items");
    page->shouldSelectRow(page->rightTableView(), 2);
    EXPECT_EQ(page->rightTableView()->rowNum(), 2);
    EXPECT_EQ(page->leftTableView()->rowNum(), chrome);
    EXPECT_EQ(page->profilesLabel()->text(), "Profile: Default");
    page->shouldSelectRow(page->leftTableView(), rowOf("Firefox ESR"));
    EXPECT_EQ(page->profilesLabel()->text(), "Profile: ~/.mozilla/firefox/zzz.default-esr");
    page->shouldSelectRow(page->leftTableView(), chrome);
    page->shouldSelectRow(page->leftTableView(), 99); // no such row: nothing changes
    EXPECT_EQ(page->broSelectIndex(), chrome);
}

TEST_F(InternetPage, TicksDriveTheBrowserBoxAndClean)
{
    scan();
    // Untick every browser but Opera, then Opera's kinds one by one.
    for (const char *name : {"Safari.app", "Google Chrome", "Firefox ESR"})
        page->selectBrowser(page->leftTableView(), rowOf(name));
    const int opera = rowOf("Opera");
    page->shouldSelectRow(page->leftTableView(), opera);
    const int kinds = page->rightModel()->rowCount();
    for (int row = 0; row < kinds - 1; ++row)
        page->selectBrowser(page->rightTableView(), row);
    EXPECT_EQ(cell(page->leftModel(), opera, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-halfchecked");
    EXPECT_TRUE(page->cleanButton()->isButtonEnabled());
    page->selectBrowser(page->rightTableView(), kinds - 1);
    EXPECT_EQ(cell(page->leftModel(), opera, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-unsel");
    EXPECT_FALSE(page->cleanButton()->isButtonEnabled());
    page->selectBrowser(page->rightTableView(), kinds); // beyond the kinds: no change
    page->selectBrowser(page->leftTableView(), opera);
    EXPECT_EQ(cell(page->rightModel(), 0, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-checked");
    EXPECT_TRUE(page->cleanButton()->isButtonEnabled());
}

TEST_F(InternetPage, CleanAsksToCloseARunningBrowserAndFollowsTheTicksAfterIt)
{
    scan();
    running = {{77, 770, "Opera", {}, {}}};
    QString note;
    services.modal->responder = [&note](QDialog *dialog) {
        auto *prompt = qobject_cast<CloseBrowserDialog *>(dialog);
        if (!prompt)
            return int(QDialog::Rejected);
        note = prompt->noteLabel()->text();
        prompt->closeButton()->click();
        return dialog->result();
    };
    clean();
    EXPECT_EQ(note, "Please close your Opera browser to start clean!");
    EXPECT_EQ(ended, std::vector<int>{77});
    EXPECT_FALSE(page->cleanButton()->isButtonEnabled());
    EXPECT_TRUE(page->canLeave());
    EXPECT_EQ(cell(page->rightModel(), 0, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-unsel");

    running.clear();
    page->backHomeButtonAction();
    EXPECT_EQ(page->state(), InternetCleanupPage::State::Start);
    scan(); // every kind ticked again
    EXPECT_TRUE(page->cleanButton()->isButtonEnabled());
}

TEST_F(InternetPage, SafariNoticeThroughTheOwnDialog)
{
    scan();
    safariWritable = false;
    clean();
    EXPECT_EQ(services.modal->execCount, 1);
    EXPECT_EQ(cell(page->leftModel(), rowOf("Safari.app"), BrowserTableModel::Select, Qt::DecorationRole),
              "checkbox-checked");
}

TEST_F(InternetPage, WhatCleanLeavesIsNamedInOneNotice)
{
    sqlite3 *history = nullptr;
    ASSERT_EQ(sqlite3_open(fixture.at(".config/google-chrome/Default/History").c_str(), &history), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(history, "drop table downloads_url_chains", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(history);
    scan();
    QStringList texts;
    services.modal->responder = [&texts](QDialog *dialog) {
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        return int(QDialog::Accepted);
    };
    clean();
    EXPECT_EQ(services.modal->openCount, 1);
    EXPECT_TRUE(texts.contains("Some browser data could not be cleaned.")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.filter("Google Chrome, Download History: ").filter("downloads_url_chains").size() == 1)
        << texts.join("|").toStdString();
    const int chrome = rowOf("Google Chrome");
    EXPECT_EQ(cell(page->leftModel(), chrome, BrowserTableModel::Select, Qt::DecorationRole), "checkbox-halfchecked");
}

// A picture of the results for a person to look at; only when PUMICOR_SCREENSHOT_DIR is set.
TEST_F(InternetPage, Screenshot)
{
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PUMICOR_SCREENSHOT_DIR is not set";
    QDir().mkpath(dir);
    scan();
    page->shouldSelectRow(page->leftTableView(), rowOf("Google Chrome"));
    page->selectBrowser(page->rightTableView(), 1);
    QWidget *view = page->pageWidget();
    view->show();
    EXPECT_TRUE(view->grab().save(dir + "/internet-results.png"));
}
