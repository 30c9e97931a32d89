#include "platform/DesktopEntry.h"
#include "platform/RegularFile.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::DesktopEntry;

// What Pumicor writes into an entry reads back as it was: control characters and blanks at
// either end included.
TEST(DesktopEntry, WrittenValuesReadBackExactly)
{
    const QString values[] = {" lead",       "trail ",      "\vvertical tab",
                              "\fform feed", "\ttab\t",     "a\\sb",
                              "key=value",   "new\nline\r", QString::fromUtf8("Grüße \u2028")};
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        const auto entry = DesktopEntry::parse(
            "[Desktop Entry]\nType=Application\nName=" + DesktopEntry::escapeValue(value).toUtf8() + "\n");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->value("Name"), value);
    }
}

// Who sees an entry: OnlyShowIn must name a desktop of the session, NotShowIn none of them.
TEST(DesktopEntry, ShownInFollowsOnlyShowInAndNotShowIn)
{
    const struct {
        const char *keys;
        QStringList desktops;
        bool shown;
    } cases[] = {
        {"", {"GNOME"}, true},
        {"", {}, true},
        {"OnlyShowIn=GNOME;\n", {"ubuntu", "GNOME"}, true},
        {"OnlyShowIn=KDE;XFCE;\n", {"GNOME"}, false},
        {"OnlyShowIn=KDE;\n", {}, false},
        {"OnlyShowIn=gnome;\n", {"GNOME"}, false}, // names are compared as registered
        {"NotShowIn=GNOME;\n", {"ubuntu", "GNOME"}, false},
        {"NotShowIn=KDE;\n", {"GNOME"}, true},
        {"NotShowIn=KDE\n", {"KDE"}, false}, // the last item without its ';'
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " in " + c.desktops.join(':').toStdString());
        const auto entry = DesktopEntry::parse(QByteArray("[Desktop Entry]\nType=Application\nName=A\n") + c.keys);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->shownIn(c.desktops), c.shown);
    }
}

// A file from outside is read only when it is a regular file: a FIFO in its place neither
// blocks nor counts, a folder or an oversized file gives nothing, and a link is taken only
// where the reader allows it.
TEST(RegularFile, OnlyRegularFilesAreReadAndNothingBlocks)
{
    TempTree tree;
    const std::string entry = tree.file("a.desktop", "[Desktop Entry]\nType=Application\nName=A\n");
    const std::string link = tree.link("link.desktop", entry);
    const std::string fifo = tree.path("fifo.desktop");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    tree.folder("folder.desktop");
    const std::string big = tree.sizedFile("big", 4096);

    EXPECT_TRUE(platform::readRegularFile(entry, 4096));
    EXPECT_FALSE(platform::readRegularFile(fifo, 4096));
    EXPECT_FALSE(platform::readRegularFile(tree.path("folder.desktop"), 4096));
    EXPECT_FALSE(platform::readRegularFile(big, 4095));
    EXPECT_EQ(platform::readRegularFile(big, 4096)->size(), 4096);
    EXPECT_FALSE(platform::readRegularFile(link, 4096));
    EXPECT_TRUE(platform::readRegularFile(link, 4096, platform::LastLink::Follow));
    EXPECT_FALSE(platform::readRegularFile(tree.link("fifo-link", fifo), 4096, platform::LastLink::Follow));

    EXPECT_TRUE(DesktopEntry::read(entry));
    EXPECT_TRUE(DesktopEntry::read(link)) << "Flatpak exports its entries as links";
    EXPECT_FALSE(DesktopEntry::read(fifo));
}
