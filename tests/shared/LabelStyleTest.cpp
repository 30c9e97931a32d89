/*
 * Checks the label helpers. getColor takes 0–255 components with a 0–1 alpha.
 * LabelStyle::emphasised builds rich text, which Rendered loads into a QTextDocument and reads
 * back character by character. bigImage resizes the caller's pixmap in place and returns a copy.
 */
#include "shared/LabelStyle.h"
#include "support/Doubles.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

TEST(GetColorTest, ComponentsAreOnA255Scale)
{
    // 255, 255, 255 is opaque white with alpha 0.5 applied on its own.
    const QColor halfWhite = getColor(255, 255, 255, 0.5f);
    EXPECT_EQ(halfWhite.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(halfWhite.alphaF(), 0.5, 1e-4);
    EXPECT_EQ(getColor(78, 187, 71, 1).rgba(), QColor(78, 187, 71).rgba());
}

// The rich text as a QLabel lays it out: its characters' colours and its paragraph's alignment.
struct Rendered {
    QColor colorAt(int position)
    {
        QTextCursor cursor(&document);
        // A cursor reports the format of the character before it, so position + 1 reads the
        // character at `position`.
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    }
    int pixelSizeAt(int position)
    {
        QTextCursor cursor(&document);
        cursor.setPosition(position + 1);
        return cursor.charFormat().font().pixelSize();
    }
    Qt::Alignment alignment() const { return document.begin().blockFormat().alignment(); }
    QTextDocument document;
};

TEST(EmphasisedTextTest, PartGetsItsOwnColourAndFontInACentredParagraph)
{
    ServicesScope scope;
    Rendered r;
    // The part 1.20 GB covers characters 0 to 6, so character 10, inside junk, keeps the base
    // colour.
    r.document.setHtml(LabelStyle::emphasised("1.20 GB junk files <removed>", Qt::black, "1.20 GB", QColor(78, 187, 71),
                                              QFont("DejaVu Sans"), QFont("DejaVu Sans"), 24));
    // The angle brackets come back as plain text, so the text is escaped rather than read as
    // markup.
    EXPECT_EQ(r.document.toPlainText(), "1.20 GB junk files <removed>");
    EXPECT_EQ(r.colorAt(0), QColor(78, 187, 71));
    EXPECT_EQ(r.colorAt(10), QColor(Qt::black));
    EXPECT_EQ(r.pixelSizeAt(0), 24) << "the part's own size takes";
    EXPECT_EQ(r.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(scope.log->lines().isEmpty());
}

TEST(EmphasisedTextTest, AbsentPartLogsAndLeavesThePlainText)
{
    ServicesScope scope;
    Rendered r;
    // When the part is absent the whole text is left as it is: markup is not interpreted, the
    // colour stays black, the paragraph is not centred, and a single line is logged.
    r.document.setHtml(LabelStyle::emphasised("No junk <b>here</b>", Qt::black, "GB", QColor(78, 187, 71),
                                              QFont("DejaVu Sans"), QFont("DejaVu Sans"), 24));
    EXPECT_EQ(r.document.toPlainText(), "No junk <b>here</b>");
    EXPECT_EQ(r.colorAt(0), QColor(Qt::black));
    EXPECT_NE(r.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(scope.log->lines(),
              QStringList{"Failed _1: the emphasised text \"GB\" is not in \"No junk <b>here</b>\""});
}

TEST(BigImageTest, CallersImageAndCopyAre120Square)
{
    QPixmap image(40, 20);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.fillRect(0, 0, 40, 5, Qt::red); // a red band at the top
    }

    // With true the copy comes back upside down, as the red band shows, and the caller's 40 by 20
    // pixmap is itself resized to 120 square.
    const QPixmap copy = LabelStyle::bigImage(image, true);

    EXPECT_EQ(image.size(), QSize(120, 120));
    EXPECT_EQ(copy.size(), QSize(120, 120));
    const QImage flipped = copy.toImage();
    // Row 118 of 120 is at the bottom, where the top band now lies.
    EXPECT_EQ(QColor(flipped.pixel(60, 118)), QColor(Qt::red)); // the band is now at the bottom
    EXPECT_EQ(QColor(flipped.pixel(60, 2)), QColor(Qt::white));
}

} // namespace
