/*
 * Checks that SettingsList merges a read-only bundle list with a per-user list, and that
 * UserDefaults keeps its own file in the config folder. The fixture points the bundle service at a
 * temporary tree before each test. ServicesScope supplies the config folder and the log, so writes
 * land in the scope's folder and not the real one. The tests cover reading values back, newer
 * bundle values, missing or broken files, damaged user files that are set aside and logged, and
 * files in the format earlier builds wrote.
 */
#include "platform/Bundle.h"
#include "platform/ConfigDir.h"
#include "platform/PropertyList.h"
#include "platform/SettingsList.h"
#include "platform/UserDefaults.h"
#include "support/Doubles.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A bundle of our own with a settings list, so a test never writes the real one.
class SettingsListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every SettingsList call after this looks for StringMessage.plist under this tree's share
        // folder. Until writeBundleList runs, there is no bundle file.
        platform::services().bundle =
            std::make_shared<FixedBundle>(QString::fromStdString(bundle.path("share")), QString());
    }

    void writeBundleList(const QVariantMap &map)
    {
        bundle.folder("share");
        // A failed ASSERT here leaves only this helper, not the test that called it, and that test
        // goes on running.
        ASSERT_TRUE(
            platform::PropertyList::write(QString::fromStdString(bundle.path("share/StringMessage.plist")), map));
    }

    // Declared before bundle, so it is built first and destroyed last, after the temporary tree is
    // gone.
    ServicesScope scope;
    TempTree bundle;
};

TEST_F(SettingsListTest, WrittenValueIsReadBackAndOtherKeysSurvive)
{
    writeBundleList({{"FontLight", "A-Light"}, {"VersionCheck", 100}, {"en", QVariantMap{{"IniURL", "https://x"}}}});

    // Only the user list is written; the bundle file is checked further down to confirm it still
    // lacks the key.
    EXPECT_TRUE(platform::SettingsList::setValue("FontBold", "B-Bold"));

    EXPECT_EQ(platform::SettingsList::value("FontBold").toString(), "B-Bold");
    EXPECT_EQ(platform::SettingsList::value("FontLight").toString(), "A-Light");
    EXPECT_EQ(platform::SettingsList::value("VersionCheck").toInt(), 100);
    // read() gives the whole merged map, which lets the test reach a key nested one level down.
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

    // The earlier setValue must not have frozen VersionCheck at 100 in the user list. The bundle's
    // 200 shows through, and the user's own openNight is kept.
    EXPECT_EQ(platform::SettingsList::value("VersionCheck").toInt(), 200);
    EXPECT_TRUE(platform::SettingsList::value("openNight").toBool());
}

TEST_F(SettingsListTest, MissingOrBrokenBundleListGivesNothingAndTakesNothing)
{
    EXPECT_TRUE(platform::SettingsList::read().isEmpty());
    EXPECT_FALSE(platform::SettingsList::setValue("FontBold", "B-Bold"));
    EXPECT_FALSE(platform::SettingsList::value("FontBold").isValid());

    // A bundle file that does not parse counts as missing: the write fails and no user file is
    // created.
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

    // The damaged user list is passed over in favour of the bundle's value, and the next write
    // succeeds and reads back.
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
    // Reading the file itself shows that the value reached disk under that path.
    EXPECT_EQ(platform::PropertyList::read(platform::LinuxUserDefaults::path()).toMap().value("FristLoad"), "YES");
}

TEST(UserDefaultsTest, LanguagesComeFromTheSessionUnlessStored)
{
    ServicesScope scope;
    // With nothing stored, the languages come from the session; the test only needs them to be
    // non-empty.
    const QStringList session = platform::UserDefaults::value("AppleLanguages").toStringList();
    EXPECT_FALSE(session.isEmpty());

    ASSERT_TRUE(platform::UserDefaults::setValue("AppleLanguages", QStringList{"de"}));
    EXPECT_EQ(platform::UserDefaults::value("AppleLanguages").toStringList(), QStringList{"de"});

    // A value of another shape is not a choice of languages.
    for (const QVariant &wrong : {QVariant("de"), QVariant(QVariantList{"de", 7}), QVariant(QVariantList{})}) {
        // Each wrong shape (a plain string, a list holding a number, an empty list) is still
        // stored, yet reading falls back to the session's list.
        ASSERT_TRUE(platform::UserDefaults::setValue("AppleLanguages", wrong));
        EXPECT_EQ(platform::UserDefaults::value("AppleLanguages").toStringList(), session);
    }
}

} // namespace

namespace {

// Gives the bytes of one kind of damaged file, chosen by name. Any name not matched below, such as
// "wrong root type", gets a well-formed list whose root is not a dictionary.
QByteArray damaged(const char *kind)
{
    const QByteArray binary = platform::PropertyList::toData(QVariantMap{{"FristLoad", "YES"}, {"openNight", true}},
                                                             platform::PropertyList::Format::Binary);
    const std::string name = kind;
    if (name == "random bytes")
        return QByteArray::fromHex("8f3a00ffe1c27b19d4005a6e9c11b3f0");
    if (name == "empty")
        return {};
    // Dropping the last 9 bytes of a valid binary list leaves a file that cannot be read.
    if (name == "truncated binary")
        return binary.left(binary.size() - 9);
    // 100,000 nested arrays must count as damaged, just like the other kinds.
    if (name == "100,000 levels")
        return "<plist>" + QByteArray("<array>").repeated(100000) + QByteArray("</array>").repeated(100000)
               + "</plist>";
    return platform::PropertyList::toData(QVariantList{"FristLoad", "YES"}); // a list, not a dictionary
}

} // namespace

// A damaged file of the user's must neither stop Pumicor nor be written over: it is moved
// aside, named in the log, and the defaults take its place.
TEST_F(SettingsListTest, DamagedUserFilesAreSetAsideAndDefaultsUsed)
{
    writeBundleList({{"VersionCheck", 100}});
    const QString defaultsPath = platform::LinuxUserDefaults::path();
    const QString settingsPath = platform::LinuxSettingsList::userPath();
    for (const char *kind : {"random bytes", "empty", "truncated binary", "100,000 levels", "wrong root type"}) {
        for (const QString &path : {defaultsPath, settingsPath}) {
            SCOPED_TRACE(std::string(kind) + " in " + path.toStdString());
            // Set-aside files from the previous round are cleared, so exactly one new one can be
            // counted.
            for (const QString &old : QDir(scope.configDir->folder()).entryList({"*.bad-*"}))
                QFile::remove(scope.configDir->folder() + '/' + old);
            // Only log lines added after this point are searched.
            const qsizetype logged = scope.log->lines().size();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damaged(kind));
            file.close();

            // Both reads run whichever file was damaged. FristLoad is then absent, and the
            // settings list still falls back to the bundle's 100.
            EXPECT_FALSE(platform::UserDefaults::value("FristLoad").isValid());
            EXPECT_EQ(platform::SettingsList::value("VersionCheck").toInt(), 100);

            const QStringList aside =
                QDir(scope.configDir->folder()).entryList({QFileInfo(path).fileName() + ".bad-*"});
            ASSERT_EQ(aside.size(), 1);
            EXPECT_FALSE(QFile::exists(path));
            const QStringList lines = scope.log->lines().mid(logged);
            // Exactly one new log line names the set-aside file; on failure, all new lines are
            // printed.
            EXPECT_EQ(lines.filter(aside.front()).size(), 1) << lines.join('\n').toStdString();
            // What is written next starts afresh beside the set-aside file, which stays as it was.
            EXPECT_TRUE(platform::UserDefaults::setValue("FristLoad", "YES"));
            EXPECT_TRUE(platform::SettingsList::setValue("openNight", true));
            QFile kept(scope.configDir->folder() + '/' + aside.front());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), damaged(kind));
            QFile::remove(defaultsPath);
            QFile::remove(settingsPath);
        }
    }
}

// The files a user's configuration folder holds, byte for byte as earlier builds wrote them:
// an upgrade must find the first-launch mark, the erase passes and the changed settings.
TEST_F(SettingsListTest, AFolderWrittenByAnEarlierBuildIsReadAsItWas)
{
    writeBundleList({{"FontBold", "Bundle-Bold"}, {"VersionCheck", 100}});
    // An ASSERT inside this lambda leaves only the lambda. The file is closed when the QFile goes
    // out of scope.
    const auto copyIn = [&](const char *name, const char *text) {
        QFile file(scope.configDir->folder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    copyIn("defaults.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>EraserTimes</key>
	<integer>7</integer>
	<key>FristLoad</key>
	<string>YES</string>
</dict>
</plist>
)");
    // Its FontBold must win over the bundle's, while VersionCheck, absent here, still comes from
    // the bundle.
    copyIn("StringMessage.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>FontBold</key>
	<string>DejaVu Sans Bold</string>
	<key>openNight</key>
	<true/>
</dict>
</plist>
)");

    EXPECT_EQ(platform::UserDefaults::value("FristLoad").toString(), "YES");
    EXPECT_EQ(platform::UserDefaults::value("EraserTimes").toInt(), 7);
    EXPECT_EQ(platform::SettingsList::value("FontBold").toString(), "DejaVu Sans Bold");
    EXPECT_TRUE(platform::SettingsList::value("openNight").toBool());
    EXPECT_EQ(platform::SettingsList::value("VersionCheck").toInt(), 100);
}
