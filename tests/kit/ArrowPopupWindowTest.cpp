/*
 * Tests ArrowPopupWindow: how create chooses its look from the background alpha and the system
 * version, where each side places the window and its view, how Automatic picks a side that fits
 * the screen, anchoring in a parent window, how the compositor decides between translucency and a
 * shape mask, and passing a loss of focus to a delegate. listView builds the plain widget shown
 * inside each popup.
 */
#include "kit/ArrowPopupWindow.h"
#include "platform/Compositor.h"
#include "platform/Services.h"
#include "support/Doubles.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

QWidget *listView(int width = 100, int height = 60)
{
    auto *view = new QWidget;
    view->resize(width, height);
    return view;
}

struct Owner : ArrowPopupWindowDelegate {
    void focusLost() override { ++calls; }
    int calls = 0;
};

} // namespace

TEST(ArrowPopupWindow, NoViewNoPopup)
{
    FixedSystemVersion system;
    // create returns nullptr when there is no view.
    EXPECT_EQ(ArrowPopupWindow::create(nullptr, QPointF(10, 10), nullptr, ArrowPopupWindow::Below, 0, 1, system),
              nullptr);
}

TEST(ArrowPopupWindow, BackgroundAlphaChoosesTheLook)
{
    ServicesScope services;
    struct Case {
        float alpha;
        double opacity;
        bool shadow;
        QColor fill;
    };
    // Alpha 1 gives a fully opaque window with a shadow and a white fill; alpha 0 gives opacity
    // 0.3, no shadow, and a white fill with alpha 51 of 255.
    const Case cases[] = {{1, 1.0, true, Qt::white}, {0, 0.3, false, QColor(255, 255, 255, 51)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alpha);
        std::unique_ptr<ArrowPopupWindow> popup(ArrowPopupWindow::create(
            listView(), QPointF(400, 200), nullptr, ArrowPopupWindow::Right, 0, c.alpha, *services.systemVersion));
        EXPECT_NEAR(popup->windowOpacity(), c.opacity, 0.01);
        EXPECT_EQ(popup->hasShadow(), c.shadow);
        EXPECT_EQ(popup->bubble().fill.rgba(), c.fill.rgba());
        EXPECT_EQ(popup->bubble().border, QColor(34, 39, 47));
        EXPECT_EQ(popup->bubble().cornerRadius, 6);
        EXPECT_EQ(popup->bubble().borderWidth, 0); // the platform answers 13.0
    }
    // With this older version number the border width is 0.2 instead of 0.
    services.systemVersion->numbers = {10, 15, 0};
    std::unique_ptr<ArrowPopupWindow> older(ArrowPopupWindow::create(
        listView(), QPointF(400, 200), nullptr, ArrowPopupWindow::Right, 0, 1, *services.systemVersion));
    EXPECT_FLOAT_EQ(older->bubble().borderWidth, 0.2f);
}

TEST(ArrowPopupWindow, SidesPlaceTheBubbleAroundThePoint)
{
    ArrowPopupWindow::Bubble bubble;
    bubble.arrowBaseWidth = 15;
    bubble.arrowHeight = 10;
    struct Case {
        int side;
        QRect frame;       // on the screen
        QPoint viewOrigin; // in the window
    };
    // A 100 x 60 view, margin 2, arrow 10, distance 5, point (400, 300).
    const Case cases[] = {
        {ArrowPopupWindow::Below, QRect(348, 305, 104, 74), QPoint(2, 12)},
        {ArrowPopupWindow::Above, QRect(348, 221, 104, 74), QPoint(2, 2)},
        {ArrowPopupWindow::Right, QRect(405, 268, 114, 64), QPoint(12, 2)},
        {ArrowPopupWindow::Left, QRect(281, 268, 114, 64), QPoint(2, 2)},
    };
    // Below: 104 x 74 (the view plus a margin of 2 on each side, plus the arrow's 10), left at 400
    // - 52 = 348, top at 300 + 5, view below the arrow at (2, 12). Above: top at 300 - 5 - 74 =
    // 221. Right: 114 x 64, left at 405, top at 300 - 32 = 268, view after the arrow at (12, 2).
    // Left: left at 400 - 5 - 114 = 281.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.side);
        QWidget *view = listView();
        ArrowPopupWindow popup(view, QPointF(400, 300), nullptr, c.side, 5);
        popup.setBubble(bubble);
        EXPECT_EQ(popup.side(), c.side);
        EXPECT_EQ(popup.geometry(), c.frame);
        EXPECT_EQ(view->pos(), c.viewOrigin);
    }
}

TEST(ArrowPopupWindow, AutomaticSideKeepsTheBubbleOnTheScreen)
{
    // Near the top of the screen Below is chosen; near the bottom Above is chosen and the whole
    // frame stays on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ArrowPopupWindow high(listView(), QPointF(screen.center().x(), screen.top() + 10), nullptr,
                          ArrowPopupWindow::Automatic, 0);
    EXPECT_EQ(high.side(), ArrowPopupWindow::Below);
    ArrowPopupWindow low(listView(), QPointF(screen.center().x(), screen.bottom() - 10), nullptr,
                         ArrowPopupWindow::Automatic, 0);
    EXPECT_EQ(low.side(), ArrowPopupWindow::Above);
    EXPECT_TRUE(screen.contains(low.geometry()));
}

TEST(ArrowPopupWindow, AnchorsInTheParentWindowAndFollowsTheViewsSize)
{
    QWidget dialog;
    dialog.setGeometry(100, 100, 491, 200);
    QWidget *view = listView(150, 90);
    ArrowPopupWindow popup(view, QPointF(280, 130), &dialog, ArrowPopupWindow::Right, 0);
    EXPECT_EQ(popup.parentWidget(), &dialog);
    EXPECT_TRUE(popup.isWindow());
    // The point is in the dialog's coordinates; with side Right and distance 0, the window's left
    // edge is that point on the screen.
    const QPoint anchor = dialog.mapToGlobal(QPoint(280, 130));
    EXPECT_EQ(popup.geometry().left(), anchor.x());
    popup.show();
    // Growing the shown view from 90 to 120 high resizes the window to 120 plus a margin of 2 on
    // each side.
    view->resize(150, 120);
    EXPECT_EQ(popup.height(), 124);
}

TEST(ArrowPopupWindow, WithoutACompositorTheBubbleIsOpaqueAndCutToShape)
{
    ArrowPopupWindow::Bubble bubble;
    bubble.fill = QColor(255, 255, 255, 153);
    ServicesScope scope;
    // Without a compositor the popup is opaque and cut to its outline by a mask, so the pixel at
    // (50, 30) is plain white even though the fill has alpha 153.
    platform::services().compositor = std::make_shared<FixedCompositor>(false);
    {
        ArrowPopupWindow popup(listView(), QPointF(400, 300), nullptr, ArrowPopupWindow::Below, 0);
        popup.setBubble(bubble);
        EXPECT_FALSE(popup.isTranslucent());
        EXPECT_FALSE(popup.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_FALSE(popup.mask().isEmpty());
        EXPECT_FALSE(popup.mask().contains(QPoint(0, 0))); // a rounded corner is cut away
        EXPECT_EQ(popup.grab().toImage().pixelColor(50, 30), QColor(Qt::white));
    }
    // With a compositor the window is translucent and needs no mask.
    platform::services().compositor = std::make_shared<FixedCompositor>(true);
    {
        ArrowPopupWindow popup(listView(), QPointF(400, 300), nullptr, ArrowPopupWindow::Below, 0);
        popup.setHasShadow(true);
        EXPECT_TRUE(popup.isTranslucent());
        EXPECT_TRUE(popup.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(popup.mask().isEmpty());
        EXPECT_EQ(popup.width(), 104 + 16); // room for the shadow
    }
}

TEST(ArrowPopupWindow, LosingFocusIsPassedOnAndThePopupStays)
{
    Owner owner;
    FixedSystemVersion system;
    std::unique_ptr<ArrowPopupWindow> popup(
        ArrowPopupWindow::create(listView(), QPointF(400, 300), nullptr, ArrowPopupWindow::Below, 0, 1, system));
    popup->focusLost(); // no delegate yet: nothing
    popup->setFocusDelegate(&owner);
    popup->show();
    // Passed on once to the delegate, and the popup does not close itself.
    popup->focusLost();
    EXPECT_EQ(owner.calls, 1);
    EXPECT_TRUE(popup->isVisible());
}
