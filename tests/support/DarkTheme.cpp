/*
 * Gives tests a dark palette and a way to check that widgets look the same under it.
 * ApplicationPalette swaps the application palette for as long as it lives. picture shows a widget
 * and grabs it once workers are done and it stops changing. looksTheSameUnder calls the test's
 * picture function once under the current palette and once inside an ApplicationPalette scope,
 * then compares the two sets pixel by pixel.
 */
#include "support/DarkTheme.h"

#include "platform/Run.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <sstream>

QPalette darkDesktopPalette()
{
    const QColor text(240, 240, 240);
    const QColor window(50, 50, 50);
    const QColor base(36, 36, 36);
    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window. Buttons share the window grey. lighter(150) turns grey 50 into 75, and
    // darker(150) turns it into about 33.
    QPalette palette(text, window, window.lighter(150), window.darker(150), window.darker(130), text, Qt::white, base,
                     window);
    palette.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    palette.setColor(QPalette::Highlight, QColor(21, 83, 158));
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::PlaceholderText, text);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Link, QColor(140, 190, 255));
    // Only the disabled group gets the dimmer grey 140; active and inactive text stay at 240.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(140, 140, 140));
    return palette;
}

ApplicationPalette::ApplicationPalette(const QPalette &palette) : before_(QApplication::palette())
{
    QApplication::setPalette(palette);
    // For these widget classes a class palette takes precedence over the application one. Each is
    // set as well, as a theme that colours them apart would do.
    for (const char *name : {"QAbstractItemView", "QAbstractButton", "QLabel", "QLineEdit", "QHeaderView", "QScrollBar",
                             "QMenu", "QTextEdit", "QComboBox"})
        QApplication::setPalette(palette, name);
}

ApplicationPalette::~ApplicationPalette()
{
    // Setting the application's palette drops the class palettes too.
    QApplication::setPalette(before_);
}

QImage picture(QWidget *widget)
{
    widget->show();
    // Until no worker is left and two grabs a moment apart agree: what a worker reads in shows
    // up a little after it ends.
    QImage last;
    // Runs at most 80 rounds with 25 ms pauses, about two seconds in all. If the widget never
    // settles, the last grab is returned anyway.
    for (int tries = 0; tries < 80; ++tries) {
        QApplication::processEvents();
        const bool idle = platform::Run::waitAll(std::chrono::milliseconds(0));
        QImage now = widget->grab().toImage();
        // In the first round `last` is a null image, so at least two grabs are taken before a
        // match can end the loop.
        if (idle && now == last)
            break;
        last = std::move(now);
        QTest::qWait(25);
    }
    return last;
}

::testing::AssertionResult looksTheSameUnder(const QPalette &other,
                                             const std::function<std::vector<QImage>()> &pictures)
{
    // A caret that blinks would be caught on or off by chance.
    const int flashTime = QApplication::cursorFlashTime();
    // A flash time of 0 keeps the caret still in both sets. The old time is put back once both
    // sets are taken.
    QApplication::setCursorFlashTime(0);
    const std::vector<QImage> first = pictures();
    std::vector<QImage> second;
    {
        // The other palette lives only inside this block, so the old one is back before the images
        // are compared.
        ApplicationPalette palette(other);
        second = pictures();
    }
    QApplication::setCursorFlashTime(flashTime);
    if (first.size() != second.size())
        return ::testing::AssertionFailure() << first.size() << " pictures, then " << second.size();
    const QString dir = qEnvironmentVariable("PUMICOR_SCREENSHOT_DIR");
    const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ostringstream differences;
    for (size_t i = 0; i < first.size(); ++i) {
        // Both sides are converted to one format, so a change of pixel format alone does not count
        // as a difference.
        const QImage a = first[i].convertToFormat(QImage::Format_ARGB32);
        const QImage b = second[i].convertToFormat(QImage::Format_ARGB32);
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            a.save(QString("%1/%2-%3-first.png").arg(dir, test).arg(i));
            b.save(QString("%1/%2-%3-second.png").arg(dir, test).arg(i));
        }
        if (a.size() != b.size()) {
            differences << "picture " << i << " changes its size; ";
            continue;
        }
        int differing = 0;
        QPoint at;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
                    at = QPoint(x, y);
        if (differing > 0)
            differences << "picture " << i << ": " << differing << " pixels differ, the first at (" << at.x() << ", "
                        << at.y() << "): " << QColor::fromRgba(a.pixel(at)).name().toStdString() << " becomes "
                        << QColor::fromRgba(b.pixel(at)).name().toStdString() << "; ";
    }
    if (!differences.str().empty())
        return ::testing::AssertionFailure() << differences.str();
    return ::testing::AssertionSuccess();
}
