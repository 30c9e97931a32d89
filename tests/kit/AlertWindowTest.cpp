/*
 * Checks AlertWindow's answers and its size. For each case a fake modal runner's responder stands
 * in for the user: it checks the shown alert, clicks the case's button and returns the dialog's
 * result, and the test then checks that the callback got exactly one answer. The second test swaps
 * the compositor double to compare sizes with and without a shadow band.
 */
#include "kit/AlertWindow.h"
#include "kit/TextImageButton.h"
#include "platform/TitleBar.h"
#include "support/Doubles.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(AlertWindow, QuestionsAskNoticesTellAndOnlyOkAccepts)
{
    ServicesScope services;
    struct Case {
        const char *name;
        AlertWindow::Kind kind;
        std::function<QAbstractButton *(AlertWindow &)> button;
        bool ok;
    };
    const Case cases[] = {
        {"OK", AlertWindow::Kind::Question, [](AlertWindow &a) { return a.okButton(); }, true},
        {"Cancel", AlertWindow::Kind::Question, [](AlertWindow &a) { return a.cancelButton(); }, false},
        {"close", AlertWindow::Kind::Question, [](AlertWindow &a) { return a.titleBar()->closeButton(); }, false},
        {"notice's OK", AlertWindow::Kind::Notice, [](AlertWindow &a) { return a.okButton(); }, true},
    };
    for (const Case &c : cases) {
        std::vector<bool> answers;
        services.modal->responder = [&](QDialog *dialog) {
            auto *alert = qobject_cast<AlertWindow *>(dialog);
            EXPECT_TRUE(alert && alert->isVisible()) << c.name;
            EXPECT_EQ(alert->message(), "Are you sure?") << c.name;
            // Only a Question has a Cancel button.
            EXPECT_EQ(alert->cancelButton() != nullptr, c.kind == AlertWindow::Kind::Question) << c.name;
            EXPECT_EQ(alert->windowModality(), Qt::WindowModal) << c.name;
            c.button(*alert)->click();
            return alert->result();
        };
        QWidget window;
        QObject receiver;
        AlertWindow::openSheet(*services.modal, c.kind, "Are you sure?", " ", &window, &receiver,
                               [&](bool ok) { answers.push_back(ok); });
        // One answer per sheet, true only for an OK.
        EXPECT_EQ(answers, std::vector<bool>{c.ok}) << c.name;
    }
}

TEST(AlertWindow, ShadowBandOnlyWhereACompositorDrawsIt)
{
    ServicesScope services;
    for (const bool composited : {false, true}) {
        platform::services().compositor = std::make_shared<FixedCompositor>(composited);
        AlertWindow alert(AlertWindow::Kind::Notice, "Done.", "", nullptr);
        // Composited, the window gains a 14-pixel band on each side, 398 + 28 = 426 wide, while
        // the content view stays 398 x 128.
        const int band = composited ? 2 * 14 : 0;
        EXPECT_EQ(alert.size(), QSize(398 + band, 128 + alert.titleBar()->height() + band)) << composited;
        EXPECT_EQ(alert.contentView()->size(), QSize(398, 128)) << composited;
        EXPECT_EQ(alert.testAttribute(Qt::WA_TranslucentBackground), composited);
    }
}
