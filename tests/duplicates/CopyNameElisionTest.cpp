/*
 * Checks `CopyNameElision::shown`, which shortens a path knowing the other paths in its group.
 * Where plain middle elision would make two copies read the same, the folders they share are
 * dropped instead, so the folder that differs stays visible. The fixture uses a 13-pixel font and
 * three copies of one file name. Two of them differ only in the Documents or Downloads folder.
 */
#include "duplicates/CopyNameElision.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

class CopyNames : public ::testing::Test {
protected:
    QString shown(const QString &path, int width) const { return CopyNameElision::shown(path, group, metrics, width); }
    QString middle(const QString &path, int width) const { return metrics.elidedText(path, Qt::ElideMiddle, width); }
    int widthOf(const QString &text) const { return metrics.horizontalAdvance(text); }

    QFont font = [] {
        QFont f;
        f.setPixelSize(13);
        return f;
    }();
    QFontMetrics metrics{font};
    const QString documents = "/home/alice/Documents/report-v1.docx";
    const QString downloads = "/home/alice/Downloads/report-v1.docx";
    const QString elsewhere = "/media/alice/usb-stick/old/report-v1.docx";
    QStringList group{documents, downloads, elsewhere};
};

} // namespace

TEST_F(CopyNames, CopiesThatWouldReadTheSameGiveUpTheFoldersTheyShare)
{
    // Exactly the width of the shortened Documents form, where middle elision cuts away the
    // differing folder.
    const int width = widthOf("…/Documents/report-v1.docx");
    ASSERT_EQ(middle(documents, width), middle(downloads, width)) << "the fault: both read the same";
    EXPECT_EQ(shown(documents, width), "…/Documents/report-v1.docx");
    EXPECT_EQ(shown(downloads, width), "…/Downloads/report-v1.docx");
    EXPECT_EQ(shown(elsewhere, width), middle(elsewhere, width)) << "reads like no other copy: as before";
}

TEST_F(CopyNames, TheFolderThatDiffersStaysInViewAtAnyWidth)
{
    // From a few characters wide to 10 pixels past the full path, in steps of 3.
    for (int width = widthOf("…/Docu…"); width < widthOf(documents) + 10; width += 3) {
        const QString a = shown(documents, width);
        const QString b = shown(downloads, width);
        EXPECT_NE(a, b) << width;
        EXPECT_LE(widthOf(a), width);
        EXPECT_LE(widthOf(b), width);
        // Once the full path fits, no elision is applied.
        if (width >= widthOf(documents)) {
            EXPECT_EQ(a, documents) << "what fits is shown whole";
        }
    }
}
