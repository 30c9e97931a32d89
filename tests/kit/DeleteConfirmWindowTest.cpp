/*
 * Runs DeleteConfirmWindow under the real Qt modal runner and clicks each way out from a timer 50
 * ms after the session starts. Delete must reach the owner while the dialog is still visible and
 * end with Accepted; Cancel and the title bar's close button end with Rejected and no call. Every
 * case must leave the dialog hidden.
 */
#include "kit/DeleteConfirmWindow.h"
#include "kit/TextImageButton.h"
#include "platform/ModalRunner.h"
#include "platform/TitleBar.h"
#include "support/Doubles.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Owner : DeleteConfirmWindowDelegate {
    void deleteFileButtonAction() override
    {
        ++calls;
        shownDuringCall = dialog && dialog->isVisible();
    }
    DeleteConfirmWindow *dialog = nullptr;
    int calls = 0;
    bool shownDuringCall = false;
};

} // namespace

TEST(DeleteConfirmWindow, OnlyDeleteReachesTheOwnerAndEveryWayOutEndsTheSession)
{
    ServicesScope services;
    platform::services().modal = std::make_shared<platform::QtModalRunner>();
    struct Case {
        const char *name;
        std::function<QAbstractButton *(DeleteConfirmWindow &)> button;
        int calls;
        int result;
    };
    const Case cases[] = {
        {"Delete", [](DeleteConfirmWindow &d) { return d.okButton(); }, 1, QDialog::Accepted},
        {"Cancel", [](DeleteConfirmWindow &d) { return d.cancelButton(); }, 0, QDialog::Rejected},
        {"close", [](DeleteConfirmWindow &d) { return d.titleBar()->closeButton(); }, 0, QDialog::Rejected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeleteConfirmWindow dialog;
        Owner owner;
        owner.dialog = &dialog;
        dialog.setDelegate(&owner);
        EXPECT_EQ(dialog.okButton()->text(), "Delete");
        EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
        QTimer::singleShot(50, &dialog, [&] { QTest::mouseClick(c.button(dialog), Qt::LeftButton, {}, QPoint(5, 5)); });
        // Ends a session still open after 3000 ms with -1, so a stuck dialog fails the result
        // check instead of hanging the run.
        QTimer::singleShot(3000, &dialog, [&] { dialog.done(-1); }); // a session that never ended
        EXPECT_EQ(dialog.runModal(), c.result);
        EXPECT_EQ(owner.calls, c.calls);
        EXPECT_EQ(owner.shownDuringCall, c.calls == 1);
        EXPECT_FALSE(dialog.isVisible());
    }
}
