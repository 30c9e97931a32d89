/*
 * Checks the kit's image buttons. For a TextImageButton it covers which of four images is drawn
 * for each mix of owner flag, widget-enabled flag, hover and press; it also covers label colours
 * and label rectangles, PlainImageButton's sizing, and two small helpers. The fixture registers
 * solid-colour images under fam, fam_press, fam_hover and fam_disable, so the colour at a button's
 * centre shows which image was drawn. Buttons are driven by sending events directly, so no real
 * cursor is needed.
 */
#include "kit/ButtonAdditions.h"
#include "kit/HandCursorButton.h"
#include "kit/PlainImageButton.h"
#include "kit/RoundedTextImageButton.h"
#include "kit/TextImageButton.h"
#include "shared/LabelStyle.h"
#include "support/BundleFixture.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Four distinct colours, one per image slot, so a single pixel names the slot that was drawn.
const QColor Normal(255, 0, 0);
const QColor Active(0, 255, 0);
const QColor Hover(0, 0, 255);
const QColor Disable(255, 255, 0);

class ImageButtonTest : public ::testing::Test {
protected:
    ImageButtonTest()
    {
        images.add("fam", Normal);
        images.add("fam_press", Active);
        images.add("fam_hover", Hover);
        images.add("fam_disable", Disable);
    }

    // (20, 10) is the middle of the 40 x 20 buttons the tests use.
    static QColor centre(QWidget *button) { return button->grab().toImage().pixelColor(20, 10); }

    // A synthetic enter event sent straight to the button stands in for moving the mouse onto it.
    static void hover(QWidget *button)
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &enter);
    }

    BundleFixture images;
};

} // namespace

// From the table: the disabled image wins whenever either flag is off, pressed beats hover, and
// hover beats normal.
TEST_F(ImageButtonTest, StateTableChoosesTheImage)
{
    struct Case {
        bool ownerEnabled, platformEnabled, hovered, pressed;
        QColor expected;
    };
    const Case cases[] = {
        {true, true, false, false, Normal},    {true, true, true, false, Hover},
        {true, true, false, true, Active},     {true, true, true, true, Active},
        {false, true, false, false, Disable},  {false, true, true, true, Disable},
        {true, false, false, false, Disable},  {true, false, true, false, Disable},
        {false, false, false, false, Disable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << c.ownerEnabled << " platform " << c.platformEnabled << " hover "
                                        << c.hovered << " pressed " << c.pressed);
        TextImageButton button;
        button.resize(40, 20);
        button.setImageFromFileNormalName("fam", "fam_press", "fam_hover", "fam_disable");
        button.setButtonEnabled(c.ownerEnabled);
        // setButtonEnabled sets the owner's flag, and setEnabled sets QWidget's own flag. Both
        // take part in choosing the image.
        button.setEnabled(c.platformEnabled);
        if (c.hovered)
            hover(&button);
        if (c.pressed)
            QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(centre(&button), c.expected);
        // Released after the check so every case ends with the button no longer tracking the
        // mouse, which the next line asserts.
        if (c.pressed)
            QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(button.isTracking());
    }
}

// When the hover slot is empty, hovering still sets the focus flag but draws no image, so the
// centre shows the palette's window colour. Leaving brings back the normal image.
TEST_F(ImageButtonTest, AStateWithoutItsImageDrawsNothing)
{
    TextImageButton button;
    button.resize(40, 20);
    button.setImageFromFileNormalName("fam", "fam_press", "", "fam_disable");
    button.setButtonEnabled(true);
    hover(&button);
    ASSERT_TRUE(button.isFocus());
    EXPECT_EQ(centre(&button), button.palette().color(QPalette::Window));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(centre(&button), Normal);
}

TEST_F(ImageButtonTest, OwnerDisabledButtonTakesNoClicks)
{
    // A new button starts disabled by its owner, so the first click emits nothing. After
    // setButtonEnabled(true), one click emits clicked once.
    TextImageButton button;
    button.resize(40, 20);
    button.setImageFromFileNormalName("fam", "fam_press", "fam_press", "fam_disable");
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 0);
    button.setButtonEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ImageButtonTest, LabelColourFollowsTheFamilyAndTheLook)
{
    // Only the names matter here. The label colour depends on the button class (dStyle selects
    // RoundedTextImageButton), the family name and the owner flag.
    images.add("btn_sec", Normal);
    images.add("btn_secl_normal", Normal);
    images.add("btn_format", Normal);
    struct Case {
        bool dStyle;
        QString family;
        bool ownerEnabled;
        QColor expected;
    };
    // An empty family means no images were set. That button keeps the same label colour whether
    // enabled or not.
    const Case cases[] = {
        {false, "btn_sec", true, QColor(107, 107, 107)},
        {false, "btn_sec", false, QColor(226, 226, 226)},
        {false, "fam", true, QColor(74, 186, 71)},
        {false, "", false, QColor(74, 186, 71)}, // no images: a plain button, label keeps its colour
        {true, "btn_secl_normal", true, QColor(109, 120, 138)},
        {true, "btn_secl_normal", false, getColor(109, 120, 138, 0.3f)},
        {true, "btn_format", false, QColor(226, 226, 226)},
        {true, "fam", true, getColor(255, 255, 255, 0.7f)},
        {true, "fam", false, getColor(255, 255, 255, 0.3f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family.toStdString());
        std::unique_ptr<TextImageButton> button(c.dStyle ? new RoundedTextImageButton : new TextImageButton);
        button->resize(80, 30);
        if (!c.family.isEmpty())
            button->setImageFromFileNormalName(c.family, c.family, c.family, c.family);
        button->setButtonEnabled(c.ownerEnabled);
        EXPECT_EQ(button->labelColor(), c.expected);
    }
}

// The label spans the full 100-point width. Its top sits one point above centre: (40 − 18) / 2 − 1
// = 10 at size 16 and (40 − 17) / 2 − 1 = 10.5 at size 13. btn_add_pri puts it 3 points higher, at
// 7.
TEST_F(ImageButtonTest, DTextImageButtonLabelRectangle)
{
    images.add("btn_add_pri", Normal);
    struct Case {
        QString family;
        float fontSize;
        QRectF expected;
    };
    const Case cases[] = {
        {"fam", 16, QRectF(0, 10, 100, 18)},
        {"fam", 13, QRectF(0, 10.5, 100, 17)},
        {"btn_add_pri", 16, QRectF(0, 7, 100, 18)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family.toStdString());
        RoundedTextImageButton button;
        button.resize(100, 40);
        button.setImageFromFileNormalName(c.family, c.family, c.family, c.family);
        button.setTextWithName("Format", c.fontSize);
        EXPECT_EQ(button.labelRect(), c.expected);
        EXPECT_EQ(button.dstRect(), QRectF(0, 0, 100, 40));
    }
}

// The label rectangle comes from the first setTextWithName (size 13 gives 17 high at 10.5). A
// later call changes only the text, not the place.
TEST_F(ImageButtonTest, DTextImageButtonKeepsItsFirstLabelPlace)
{
    RoundedTextImageButton button;
    button.resize(100, 40);
    button.setTextWithName("Mount", 13);
    button.setTextWithName("Unmount", 16);
    EXPECT_EQ(button.labelRect(), QRectF(0, 10.5, 100, 17));
    EXPECT_EQ(button.text(), "Unmount");
}

// Setting the images resizes the button to the 24 x 24 image and keeps its position. It takes a
// click without any setButtonEnabled call.
TEST_F(ImageButtonTest, PlainImageButtonTakesItsImageSizeAndIgnoresTheOwnerFlag)
{
    images.add("back", Normal, 24, 24);
    PlainImageButton button;
    button.setGeometry(7, 9, 100, 100);
    button.setImageFromFileNormalName("back", "back", "back", "back");
    EXPECT_EQ(button.geometry(), QRect(7, 9, 24, 24));
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(HandCursorButton, ShowsThePointingHand)
{
    HandCursorButton button("Learn more");
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST(ButtonAdditions, TitleTakesTheColour)
{
    QPushButton button("Open");
    ButtonAdditions::setTitleTextColor(&button, Qt::white);
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(Qt::white));
}
