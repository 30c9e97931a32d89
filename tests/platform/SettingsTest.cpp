#include "platform/Bundle.h"
#include "platform/ConfigDir.h"
#include "platform/PropertyList.h"
#include "platform/SettingsList.h"
#include "platform/UserDefaults.h"
#include "support/Doubles.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A bundle of our own with a settings list, so a test never writes the real one.
class SettingsListTest : public ::testing::Test {
protected:
    void SetUp() override { platform::services().bundle = std::make_shared<FixedBundle>(QString::fromStdString(bundle.path("share")), QString()); }

    void writeBundleList(const QVariantMap &map)
    {
        bundle.folder("share");
        ASSERT_TRUE(platform::PropertyList::write(QString::fromStdString(bundle.path("share/StringMessage.plist")), map));
    }

    ServicesScope scope;
    TempTree bundle;
};

TEST_F(SettingsListTest, WrittenValueIsReadBackAndOtherKeysSurvive)
{
    writeBundleList({{"FontLight", "A-Light"}, {"VersionCheck", 100}, {"en", QVariantMap{{"IniURL", "https://x"}}}});

    EXPECT_TRUE(platform::SettingsList::setValue("FontBold", "B-Bold"));

    EXPECT_EQ(platform::SettingsList::value("FontBold").toString(), "B-Bold");
    EXPECT_EQ(platform::SettingsList::value("FontLight").toString(), "A-Light");
    EXPECT_EQ(platform::SettingsList::value("VersionCheck").toInt(), 100);
    EXPECT_EQ(platform::SettingsList::read().value("en").toMap().value("IniURL").toString(), "https://x");
    // The bundle itself is never written.
    EXPECT_FALSE(platform::PropertyList::read(platform::LinuxSettingsList::bundlePath()).toMap().contains("FontBold"));
    EXPECT_TRUE(platform::LinuxSettingsList::userPath().startsWith(scope.configDir->folder()));
}

TEST_F(SettingsListTest, NewerBundleValuesAreNotHiddenByWrittenOnes)
{
    writeBundleList({{"VersionCheck", 100}});
    ASSERT_TRUE(platform::SettingsList::setValue("openNight", true));

    writeBundleList({{"VersionCheck", 200}});

    EXPECT_EQ(platform::SettingsList::value("VersionCheck").toInt(), 200);
    EXPECT_TRUE(platform::SettingsList::value("openNight").toBool());
}

TEST_F(SettingsListTest, MissingOrBrokenBundleListGivesNothingAndTakesNothing)
{
    EXPECT_TRUE(platform::SettingsList::read().isEmpty());
    EXPECT_FALSE(platform::SettingsList::setValue("FontBold", "B-Bold"));
    EXPECT_FALSE(platform::SettingsList::value("FontBold").isValid());

    bundle.file("share/StringMessage.plist", "not a property list");
    EXPECT_FALSE(platform::SettingsList::setValue("FontBold", "B-Bold"));
    EXPECT_FALSE(QFile::exists(platform::LinuxSettingsList::userPath()));
}

TEST_F(SettingsListTest, UnreadableUserListFallsBackToTheBundle)
{
    writeBundleList({{"FontLight", "A-Light"}});
    ASSERT_TRUE(platform::SettingsList::setValue("FontLight", "C-Light"));
    QFile file(platform::LinuxSettingsList::userPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("garbage");
    file.close();

    EXPECT_EQ(platform::SettingsList::value("FontLight").toString(), "A-Light");
    EXPECT_TRUE(platform::SettingsList::setValue("FontLight", "D-Light"));
    EXPECT_EQ(platform::SettingsList::value("FontLight").toString(), "D-Light");
}

TEST(UserDefaultsTest, ValuesPersistInTheConfigFolder)
{
    ServicesScope scope;
    EXPECT_FALSE(platform::UserDefaults::value("FristLoad").isValid());

    ASSERT_TRUE(platform::UserDefaults::setValue("FristLoad", "YES"));
    ASSERT_TRUE(platform::UserDefaults::setValue("EraserTimes", 3));

    EXPECT_EQ(platform::UserDefaults::value("FristLoad").toString(), "YES");
    EXPECT_EQ(platform::UserDefaults::value("EraserTimes").toInt(), 3);
    EXPECT_EQ(platform::LinuxUserDefaults::path(), scope.configDir->folder() + "/defaults.plist");
    EXPECT_EQ(platform::PropertyList::read(platform::LinuxUserDefaults::path()).toMap().value("FristLoad"), "YES");
}

TEST(UserDefaultsTest, LanguagesComeFromTheSessionUnlessStored)
{
    ServicesScope scope;
    const QStringList session = platform::UserDefaults::value("AppleLanguages").toStringList();
    EXPECT_FALSE(session.isEmpty());

    ASSERT_TRUE(platform::UserDefaults::setValue("AppleLanguages", QStringList{"de"}));
    EXPECT_EQ(platform::UserDefaults::value("AppleLanguages").toStringList(), QStringList{"de"});
}

} // namespace
