/*
 * Tests the appearance permission prompt and the click-swallowing image using Qt's test input. For
 * the prompt tests, a responder is installed on the scope's scripted modal runner. When runModal
 * runs, it hands the dialog to that lambda, which presses Settings, notes whether the prompt is
 * still shown and then closes it with the title bar's close button. The tests then check the
 * counts kept by the workspace and modal doubles. To show which clicks pass through the image, a
 * widget that counts mouse releases stands behind it.
 */
#include "kit/AppearancePrompt.h"
#include "kit/ClickSwallowingImage.h"
#include "kit/TextImageButton.h"
#include "platform/TitleBar.h"
#include "support/Doubles.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the prompt through the scripted modal runner: presses Settings `presses` times, looks at
// whether the prompt is still up, then closes it with its close button.
template <typename Prompt> int runAndClose(ServicesScope &scope, int presses, bool *stayedOpen)
{
    // The responder captures presses and stayedOpen by reference, so both must outlive every call
    // the modal runner makes to it.
    scope.modal->responder = [&](QDialog *dialog) {
        auto *prompt = static_cast<Prompt *>(dialog);
        for (int i = 0; i < presses; ++i)
            QTest::mouseClick(prompt->settingsButton(), Qt::LeftButton, {}, QPoint(70, 16));
        *stayedOpen = prompt->isVisible();
        prompt->titleBarView()->closeButton()->click();
        // The result left by the close button is what runModal hands back; the first test expects
        // Rejected.
        return prompt->result();
    };
    Prompt prompt(scope.workspace, scope.systemVersion);
    return prompt.runModal();
}

struct ReleaseCounter : QWidget {
    int releases = 0;
    // QTest::mouseClick sends a press and a release, so each click that reaches this widget adds
    // exactly one.
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

} // namespace

TEST(PermissionPrompts, SettingsOpenOnEachPressAndTheCloseButtonEndsTheRun)
{
    ServicesScope scope;
    bool stayedOpen = false;
    EXPECT_EQ(runAndClose<AppearancePrompt>(scope, 2, &stayedOpen), QDialog::Rejected);
    EXPECT_TRUE(stayedOpen);
    // Two presses still make only one modal run, so pressing Settings does not end the run.
    EXPECT_EQ(scope.modal->execCount, 1);
    EXPECT_EQ(scope.workspace->settingsOpened(), 2);

    AppearancePrompt automation(scope.workspace, scope.systemVersion);
    EXPECT_EQ(automation.titleBarView()->height(), 22);
    EXPECT_FALSE(automation.messageLabel()->text().contains("Mac"));
}

TEST(PermissionPrompts, OnAnOlderSystemTheSettingsButtonDoesNothing)
{
    ServicesScope scope;
    // With the system version set to 10.13.6, a Settings press opens nothing and the prompt stays
    // up.
    scope.systemVersion->numbers = {10, 13, 6};
    bool stayedOpen = false;
    runAndClose<AppearancePrompt>(scope, 1, &stayedOpen);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(scope.workspace->settingsOpened(), 0);
}

TEST(ClickSwallowingImage, ClicksReachNothingBehindIt)
{
    ReleaseCounter behind;
    behind.resize(100, 100);
    auto *image = new ClickSwallowingImage(&behind);
    image->setGeometry(10, 10, 50, 50);
    behind.show();
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(behind.releases, 0);
    // A click at 80,80 falls outside the image's 10..60 square, so it lands on the parent and is
    // counted; this shows the zero above comes from the image.
    QTest::mouseClick(&behind, Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_EQ(behind.releases, 1);
}

// A picture of the prompt for a person to look at; runs only when PUMICOR_SCREENSHOT_DIR is set.
TEST(PermissionPrompts, Screenshots)
{
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PUMICOR_SCREENSHOT_DIR is not set";
    // Built with no workspace and no system version, since only the drawing is wanted.
    AppearancePrompt automation(nullptr, nullptr);
    automation.show();
    EXPECT_TRUE(automation.grab().save(dir + "/prompt-automation.png"));
}
