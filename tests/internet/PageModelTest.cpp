/*
 * Drives InternetCleanupPageModel with no widgets, against a browser fixture and the page doubles.
 * SetUp builds a fresh model for each test. Its prompt callback records each note and returns
 * answer, and its Safari notice only counts. The scan and clean helpers act, then wait for
 * scanEnded or cleaned, and fail when that signal never comes. Tests then read back the face, the
 * chosen rows, the texts, the ticks and what a clean left.
 */
#include "BrowserDataFixture.h"
#include "PageDoubles.h"

#include "support/Doubles.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// What Internet Cleanup's page decides: the faces, the chosen rows and their texts, the ticks
// and Clean, the prompt's answer and what a cleaning leaves. The widgets are in PageTest.

namespace {

class InternetPageModel : public ::testing::Test {
protected:
    ServicesScope services;
    BrowserFixture fixture;
    PageDoubles doubles;
    QStringList notes;
    // What the close prompt returns: false acts as Cancel, so no browser is ended and the ticks
    // stay.
    bool answer = true;
    int safariNotices = 0;
    std::unique_ptr<InternetCleanupPageModel> model;

    // Tests that need other dependencies replace this model with one built from their own.
    void SetUp() override { model = std::make_unique<InternetCleanupPageModel>(deps()); }

    InternetCleanupDeps deps()
    {
        InternetCleanupDeps deps = doubles.deps(fixture);
        deps.askClose = [this](const QString &note) {
            notes << note;
            return answer;
        };
        deps.safariNotice = [this] { ++safariNotices; };
        return deps;
    }
    void scan()
    {
        // ASSERT_TRUE in a helper returns only from the helper, so the test goes on after a failed
        // wait.
        ASSERT_TRUE(doUntil(*model, &InternetCleanupPageModel::scanEnded, [this] { model->scan(); }));
    }
    void clean()
    {
        ASSERT_TRUE(doUntil(*model, &InternetCleanupPageModel::cleaned, [this] { model->clean(); }));
    }
    int rowOf(const QString &browser) const { return ::rowOf(model->browsers(), browser); }
    // isSelect reads 1 when all of a browser's kinds are ticked, 0 when none are and 2 when only
    // some are, as the tick test below shows.
    int tickOf(const QString &browser) const { return model->browsers()[size_t(rowOf(browser))]->isSelect; }
};

} // namespace

TEST_F(InternetPageModel, AScanShowsTheFirstBrowserAndTheChosenRowsTexts)
{
    EXPECT_EQ(model->face(), InternetCleanupPageModel::Face::Start);
    QSignalSpy scanned(model.get(), &InternetCleanupPageModel::scanEnded);
    model->scan();
    // The scan hands back through the event loop, which has not run yet.
    EXPECT_EQ(model->face(), InternetCleanupPageModel::Face::Scanning);
    model->scan(); // a second Scan while one runs is ignored
    ASSERT_TRUE(scanned.wait(10000));
    // One scanEnded only: the second Scan started nothing.
    EXPECT_EQ(scanned.count(), 1);
    EXPECT_EQ(model->face(), InternetCleanupPageModel::Face::Results);
    ASSERT_EQ(model->browsers().size(), 4u);
    // After a scan the first browser is chosen and no kind is, so chosenKind is -1.
    EXPECT_EQ(model->chosenBrowser(), 0);
    EXPECT_EQ(model->chosenKind(), -1);
    EXPECT_EQ(model->title(), "Safari.app");
    ASSERT_TRUE(model->chosenKinds());
    EXPECT_EQ(model->chosenKinds()->size(), 6u);
    EXPECT_TRUE(model->canClean());

    const int chrome = rowOf("Google Chrome");
    model->chooseBrowser(chrome);
    EXPECT_EQ(model->title(), "Google Chrome");
    EXPECT_EQ(model->chosenKinds()->front()->name, "Browsing History");
    EXPECT_EQ(model->chosenKinds()->front()->size, "7 Items");
    // Chrome's profiles are given by name; Firefox's, below, by folder with the home as ~.
    EXPECT_EQ(model->profilesLine(), "Profile: Default");
    model->chooseKind(2);
    EXPECT_EQ(model->chosenKind(), 2);
    EXPECT_EQ(model->chosenBrowser(), chrome);
    model->chooseBrowser(rowOf("Firefox ESR"));
    EXPECT_EQ(model->profilesLine(), "Profile: ~/.mozilla/firefox/zzz.default-esr");
    model->chooseBrowser(chrome);
    model->chooseBrowser(99); // no such row: nothing changes
    model->chooseBrowser(-1);
    EXPECT_EQ(model->chosenBrowser(), chrome);
}

TEST_F(InternetPageModel, AProfileLeftOutIsNamedAfterTheProfilesOneALineInTheToolTip)
{
    const std::string elsewhere = fixture.tree.folder("elsewhere");
    browser_data::chromiumHistory(elsewhere + "/History", 2, 1);
    fixture.tree.link("home/u/.config/google-chrome/Linked", elsewhere);
    fixture.tree.file("home/u/.config/google-chrome/Local State",
                      R"({"profile":{"info_cache":{"Default":{},"Linked":{}}}})");
    scan();
    model->chooseBrowser(rowOf("Google Chrome"));
    const QStringList lines = model->profilesToolTip().split('\n');
    ASSERT_EQ(lines.size(), 2) << model->profilesToolTip().toStdString();
    EXPECT_EQ(lines[0], "Profile: Default");
    EXPECT_TRUE(lines[1].startsWith("The profile ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("Linked")) << lines[1].toStdString();
    // The one-line form is the tool tip's lines joined with "; ".
    EXPECT_EQ(model->profilesLine(), lines.join("; "));
}

TEST_F(InternetPageModel, NoBrowserFoundIsSaidAndLeavesNothingToClean)
{
    InternetCleanupDeps none = deps();
    // With no applications folder to read, the scan finds no browser.
    none.applicationFolders = {};
    model = std::make_unique<InternetCleanupPageModel>(none);
    scan();
    EXPECT_TRUE(model->browsers().empty());
    EXPECT_EQ(model->title(), "No browser was found.");
    EXPECT_TRUE(model->profilesLine().isEmpty());
    EXPECT_TRUE(model->profilesToolTip().isEmpty());
    // No browser is chosen, so chosenKinds reads false.
    EXPECT_FALSE(model->chosenKinds());
    EXPECT_FALSE(model->canClean());
    QSignalSpy cleaned(model.get(), &InternetCleanupPageModel::cleaned);
    model->clean();
    EXPECT_EQ(cleaned.count(), 0);
}

TEST_F(InternetPageModel, TicksSpreadBetweenABrowserAndItsKindsAndDecideClean)
{
    scan();
    QSignalSpy changed(model.get(), &InternetCleanupPageModel::changed);
    // Untick every browser but Opera, then Opera's kinds one by one.
    for (const char *name : {"Safari.app", "Google Chrome", "Firefox ESR"})
        model->toggleBrowser(rowOf(name));
    const int opera = rowOf("Opera");
    model->chooseBrowser(opera);
    const int kinds = int(model->chosenKinds()->size());
    // Every Opera kind but the last is unticked, which leaves Opera partly ticked.
    for (int row = 0; row < kinds - 1; ++row)
        model->toggleKind(row);
    EXPECT_EQ(tickOf("Opera"), 2);
    EXPECT_TRUE(model->canClean());
    model->toggleKind(kinds - 1);
    EXPECT_EQ(tickOf("Opera"), 0);
    EXPECT_FALSE(model->canClean());
    // Counted here to show that the out-of-range toggles below emit no changed.
    const int changes = int(changed.count());
    model->toggleKind(kinds); // beyond the kinds: no change
    model->toggleBrowser(-1);
    EXPECT_EQ(changed.count(), changes);
    QSignalSpy cleaned(model.get(), &InternetCleanupPageModel::cleaned);
    model->clean(); // nothing ticked: Clean does nothing
    EXPECT_EQ(cleaned.count(), 0);

    // Toggling a browser with no kind ticked ticks every one of its kinds back.
    model->toggleBrowser(opera);
    EXPECT_EQ(model->chosenKinds()->front()->isSelect, 1);
    EXPECT_EQ(tickOf("Opera"), 1);
    EXPECT_TRUE(model->canClean());
}

TEST_F(InternetPageModel, CleanClosesARunningBrowserOnTheUsersWordAndUnticksWhatItCleaned)
{
    scan();
    // Opera runs with pid 77 from now on; the doubles' list is read at clean time, after the scan.
    doubles.running = {{77, 770, "Opera", {}, {}}};
    answer = false;
    // Not awaited: the prompt is answered at once, and its false answer stops the clean before
    // anything is ended.
    model->clean();
    EXPECT_EQ(notes, QStringList{"Please close your Opera browser to start clean!"});
    EXPECT_TRUE(doubles.ended.empty());
    EXPECT_TRUE(model->canClean()) << "Cancel leaves the ticks";
    EXPECT_TRUE(model->canLeave());

    answer = true;
    clean();
    // The prompt comes again for the second Clean; answered yes, pid 77 is ended and each cleaned
    // kind is unticked.
    EXPECT_EQ(notes.size(), 2);
    EXPECT_EQ(doubles.ended, std::vector<int>{77});
    EXPECT_FALSE(model->canClean());
    EXPECT_TRUE(model->canLeave());
    EXPECT_TRUE(model->left().isEmpty());
    for (const auto &kind : *model->chosenKinds())
        EXPECT_EQ(kind->isSelect, 0) << kind->name.toStdString();

    doubles.running.clear();
    // Back returns to the start face, and a fresh scan ticks every kind again.
    model->back();
    EXPECT_EQ(model->face(), InternetCleanupPageModel::Face::Start);
    scan(); // every kind ticked again
    EXPECT_TRUE(model->canClean());
}

TEST_F(InternetPageModel, SafariThatCannotBeWrittenIsToldOnceAndStaysTicked)
{
    scan();
    // Set after the scan, so only the clean sees Safari's folders as unwritable.
    doubles.safariWritable = false;
    clean();
    EXPECT_EQ(safariNotices, 1);
    // Safari was not cleaned, so it stays fully ticked and one notice tells of it.
    EXPECT_EQ(tickOf("Safari.app"), 1);
}

TEST_F(InternetPageModel, WhatCleanLeavesIsToldOnceAndStaysTicked)
{
    // Broken before the scan; the clean then fails on Chrome's Download History.
    ASSERT_TRUE(breakDownloadHistory(fixture));
    scan();
    QSignalSpy left(model.get(), &InternetCleanupPageModel::somethingLeft);
    clean();
    ASSERT_EQ(left.count(), 1);
    // The signal's first argument holds the lines, which left() keeps as well.
    const QStringList lines = left.front().front().toStringList();
    EXPECT_EQ(lines, model->left());
    EXPECT_EQ(lines.filter("Google Chrome, Download History: ").filter("downloads_url_chains").size(), 1)
        << lines.join("|").toStdString();
    // Download History stays ticked, so Chrome reads partly ticked and Clean is still possible.
    EXPECT_EQ(tickOf("Google Chrome"), 2);
    EXPECT_TRUE(model->canClean());
}
