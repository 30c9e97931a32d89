#pragma once

#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

class QWidget;

// The palette a dark desktop theme gives the application: the colours of a dark GTK theme,
// near-white text on dark grey.
QPalette darkDesktopPalette();

// While it lives, the application has `palette`, as a desktop theme gives it: for the whole
// application and for the widget classes a theme may colour apart. The palette before comes
// back after.
class ApplicationPalette {
public:
    explicit ApplicationPalette(const QPalette &palette);
    ~ApplicationPalette();
    ApplicationPalette(const ApplicationPalette &) = delete;
    ApplicationPalette &operator=(const ApplicationPalette &) = delete;

private:
    QPalette before_;
};

// Takes the pictures twice, once under the application's palette and once under `other`,
// building whatever they show anew each time, and succeeds when both sets are the same pixel for
// pixel. A failure names each picture that differs and where it starts to. With PUMICOR_SCREENSHOT_DIR
// set, both versions of every picture are saved there for a person to look at.
::testing::AssertionResult looksTheSameUnder(const QPalette &other,
                                             const std::function<std::vector<QImage>()> &pictures);

inline ::testing::AssertionResult looksTheSameUnderADarkTheme(const std::function<std::vector<QImage>()> &pictures)
{
    return looksTheSameUnder(darkDesktopPalette(), pictures);
}

// Shown and grabbed once it has settled (no run left, and two grabs a moment apart agree), as
// the screen shows it.
QImage picture(QWidget *widget);
