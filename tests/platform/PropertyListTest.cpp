#include "platform/PropertyList.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using platform::PropertyList;

namespace {

QVariantMap sample()
{
    return QVariantMap{
        {"text", QString::fromUtf8("Grüße")},
        {"count", qint64(42)},
        {"negative", qint64(-5)},
        {"ratio", 0.25},
        {"flag", true},
        {"when", QDateTime(QDate(2024, 2, 29), QTime(12, 30, 5), QTimeZone::utc())},
        {"bytes", QByteArray("\x00\x01\xff", 3)},
        {"list", QVariantList{QString("a"), qint64(1)}},
        {"nested", QVariantMap{{"0", QString("/usr")}}},
    };
}

} // namespace

TEST(PropertyList, RoundTripsEveryTypeInBothFormats)
{
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        const QByteArray data = PropertyList::toData(sample(), format);
        ASSERT_FALSE(data.isEmpty());
        EXPECT_EQ(PropertyList::fromData(data).toMap(), sample());
    }
}

TEST(PropertyList, ReadsXmlWrittenByOthersAndRejectsGarbage)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>VersionCheck</key><integer>7</integer><key>en</key><dict><key>IniURL</key><string>https://example.org/v.plist</string></dict></dict></plist>)";
    const QVariantMap map = PropertyList::fromData(xml).toMap();
    EXPECT_EQ(map.value("VersionCheck").toLongLong(), 7);
    EXPECT_EQ(map.value("en").toMap().value("IniURL").toString(), "https://example.org/v.plist");
    EXPECT_FALSE(PropertyList::fromData("not a plist").isValid());
    EXPECT_FALSE(PropertyList::fromData({}).isValid());
}

TEST(PropertyList, WritesAtomicallyAndFailsOnAMissingFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.plist");
    ASSERT_TRUE(PropertyList::write(path, sample()));
    EXPECT_EQ(PropertyList::read(path).toMap(), sample());
    EXPECT_FALSE(PropertyList::write(dir.filePath("missing/out.plist"), sample()));
    EXPECT_FALSE(PropertyList::read(dir.filePath("none.plist")).isValid());
}
