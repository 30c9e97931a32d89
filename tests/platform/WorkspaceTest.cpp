/*
 * Checks how LinuxWorkspace builds file URLs and picks a settings program for the desktop. Also
 * checks that fontName and fontWithName turn a font into a "Family-Weight" name and back.
 */
#include "platform/Workspace.h"
#include "platform/FontName.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

TEST(WorkspaceTest, FileUrlKeepsEveryByteOfThePath)
{
    // Spaces and bytes outside ASCII become percent escapes, one per byte, rather than being read
    // as text.
    EXPECT_EQ(platform::LinuxWorkspace::fileUrl("/home/a b/r\xe9sum\xe9.txt").toEncoded(),
              "file:///home/a%20b/r%E9sum%E9.txt");
    // # and ? stay part of the path and come back unchanged from toLocalFile.
    EXPECT_EQ(platform::LinuxWorkspace::fileUrl("/tmp/caf\xc3\xa9#1?").toLocalFile(),
              QString::fromUtf8("/tmp/caf\xc3\xa9#1?"));
}

TEST(WorkspaceTest, SettingsProgramFollowsTheDesktop)
{
    const QHash<QString, QString> installed{{"gnome-control-center", "/usr/bin/gnome-control-center"},
                                            {"xfce4-settings-manager", "/usr/bin/xfce4-settings-manager"},
                                            {"systemsettings5", "/usr/bin/systemsettings5"}};
    // Looks names up in the table above; a name not in it gives an empty string.
    const auto find = [&](const QString &name) { return installed.value(name); };

    struct Case {
        const char *desktop;
        const char *program;
    };
    const Case cases[] = {
        {"ubuntu:GNOME", "/usr/bin/gnome-control-center"},
        {"XFCE", "/usr/bin/xfce4-settings-manager"},
        {"KDE", "/usr/bin/systemsettings5"},
        {"", "/usr/bin/gnome-control-center"},     // unknown desktop: first one installed
        {"MATE", "/usr/bin/gnome-control-center"}, // its own program missing
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::LinuxWorkspace::settingsProgram(c.desktop, find), c.program) << c.desktop;

    // When no program is found, the result is empty.
    EXPECT_TRUE(
        platform::LinuxWorkspace::settingsProgram("GNOME", [](const QString &) { return QString(); }).isEmpty());
}

TEST(FontNameTest, NameCarriesFamilyAndWeight)
{
    QFont bold("DejaVu Sans");
    bold.setWeight(QFont::Bold);
    EXPECT_EQ(platform::fontName(bold), "DejaVu Sans-Bold");
    QFont light("Noto Sans");
    light.setWeight(QFont::Light);
    EXPECT_EQ(platform::fontName(light), "Noto Sans-Light");

    // The weight after the hyphen is parsed back, and the size is set in pixels.
    const QFont back = platform::fontWithName("DejaVu Sans-Bold", 14);
    EXPECT_EQ(back.family(), "DejaVu Sans");
    EXPECT_EQ(back.weight(), QFont::Bold);
    EXPECT_EQ(back.pixelSize(), 14);

    // A hyphen that does not start a weight belongs to the family.
    const QFont plain = platform::fontWithName("Source-Serif", 12);
    EXPECT_EQ(plain.family(), "Source-Serif");
    EXPECT_EQ(plain.weight(), QFont::Normal);
}

} // namespace
