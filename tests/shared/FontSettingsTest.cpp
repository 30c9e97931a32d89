/*
 * Checks FontSettings against a settings list in a temporary bundle, which SetUp installs as the
 * bundle in the platform services. One test writes the light and regular names, stores a bold font
 * and reads all three back; the other has no list and expects null names.
 */
#include "shared/FontSettings.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"
#include "support/Doubles.h"
#include "support/TempTree.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

class SettingsFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::services().bundle =
            std::make_shared<FixedBundle>(QString::fromStdString(bundle.folder("share")), QString());
    }

    ServicesScope scope;
    TempTree bundle;
};

TEST_F(SettingsFontTest, WrittenFontIsReadBackAndTheOthersKeepTheirs)
{
    // The list written here gives the light and regular names that the store must leave in place.
    ASSERT_TRUE(platform::PropertyList::write(QString::fromStdString(bundle.path("share/StringMessage.plist")),
                                              QVariantMap{{"FontLight", "L-Light"}, {"FontRegular", "R-Regular"}}));
    QFont bold("DejaVu Sans");
    bold.setWeight(QFont::Bold);

    FontSettings::storeBold(bold);

    // The stored name is the family plus a weight suffix, taken from the Bold weight set above.
    EXPECT_EQ(FontSettings::boldName(), "DejaVu Sans-Bold");
    EXPECT_EQ(FontSettings::lightName(), "L-Light");
    EXPECT_EQ(FontSettings::regularName(), "R-Regular");
}

TEST_F(SettingsFontTest, MissingSettingsListGivesAbsentNames)
{
    // Storing with no list file present still leaves every name null.
    FontSettings::storeLight(QFont("DejaVu Sans"));
    EXPECT_TRUE(FontSettings::lightName().isNull());
    EXPECT_TRUE(FontSettings::regularName().isNull());
    EXPECT_TRUE(FontSettings::boldName().isNull());
}

} // namespace
