#include "platform/DesktopEntry.h"

#include <gtest/gtest.h>

using platform::DesktopEntry;

// What Pumicor writes into an entry reads back as it was: control characters and blanks at
// either end included.
TEST(DesktopEntry, WrittenValuesReadBackExactly)
{
    const QString values[] = {" lead", "trail ", "\vvertical tab", "\fform feed", "\ttab\t", "a\\sb", "key=value",
                              "new\nline\r", QString::fromUtf8("Grüße \u2028")};
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        const auto entry = DesktopEntry::parse("[Desktop Entry]\nType=Application\nName="
                                               + DesktopEntry::escapeValue(value).toUtf8() + "\n");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->value("Name"), value);
    }
}
