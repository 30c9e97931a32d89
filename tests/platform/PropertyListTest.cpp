/*
 * Tests PropertyList reading and writing property lists in XML and binary form. The tests cover
 * round trips of every value type, XML written elsewhere, file writes and reads, and the limits
 * that refuse oversized, too deeply nested, self-referring, out-of-range or truncated input with a
 * reason. Binary inputs with shapes the writer never produces are built by hand from lists of
 * object references, followed by an offset table and a trailer that points at it.
 */
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::PropertyList;

namespace {

// One value of each kind the round trip must keep: text with non-ASCII letters, positive and
// negative integers, a fraction, a flag, a UTC date-time, bytes including zero, a list and a
// nested map.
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
        // Each format must give back a map equal to a freshly built sample.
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
    // A NUL byte inside a string once aborted the reader. Our XML check cannot decode UTF-7
    // and lets such a document through to the parser.
    const QByteArray nul("<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n"
                         "<plist version=\"1.0\"><dict><key>k</key><string>a\n\0b</string></dict></plist>",
                         114);
    // Only the part before the NUL is checked; what the reader makes of the rest is not asserted.
    EXPECT_TRUE(PropertyList::fromData(nul).toMap().value("k").toString().startsWith("a\n"));
    // Text that is neither form, and empty input, both give an invalid QVariant rather than a
    // value.
    EXPECT_FALSE(PropertyList::fromData("not a plist").isValid());
    EXPECT_FALSE(PropertyList::fromData({}).isValid());
}

TEST(PropertyList, WritesAtomicallyAndFailsOnAMissingFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.plist");
    ASSERT_TRUE(PropertyList::write(path, sample()));
    EXPECT_EQ(PropertyList::read(path).toMap(), sample());
    // Writing into a folder that does not exist fails rather than creating it, and reading a
    // missing file gives an invalid value.
    EXPECT_FALSE(PropertyList::write(dir.filePath("missing/out.plist"), sample()));
    EXPECT_FALSE(PropertyList::read(dir.filePath("none.plist")).isValid());
}

namespace {

// `depth` nested arrays around one true; 64 is the deepest the reader accepts and 65 the first it
// refuses.
QByteArray nestedXml(int depth)
{
    QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    xml += "<true/>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    return xml + "</plist>";
}

// Appends the low `width` bytes of value, most significant first; for value 0x0102 and width 4
// that is 00 00 01 02.
void appendBig(QByteArray &out, quint64 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A binary list of arrays (each naming the objects it holds) and, where an entry is empty, a
// `true`; object 0 is the root. Written by hand so that shapes the writer never makes (cycles,
// shared values, thousands of levels) can be tried.
QByteArray binaryOf(const std::vector<std::vector<quint32>> &objects)
{
    // The eight-byte header comes first; each object's start is recorded for the offset table.
    QByteArray out = "bplist00";
    std::vector<quint64> offsets;
    for (const auto &refs : objects) {
        offsets.push_back(out.size());
        if (refs.empty()) {
            out.append('\x09');
            continue;
        }
        // The array marker whose count is stored after it rather than in the marker itself.
        out.append(static_cast<char>(0xAF));
        out.append('\x13'); // the count as an 8-byte integer
        appendBig(out, refs.size(), 8);
        for (quint32 ref : refs)
            appendBig(out, ref, 4);
    }
    // The offset table starts here: one 4-byte offset per object, in object order.
    const quint64 table = out.size();
    for (quint64 offset : offsets)
        appendBig(out, offset, 4);
    // The trailer: unused bytes, then 4 as the width of offsets and of references (matching the
    // appendBig widths above), the object count, root object 0 and the table's start.
    out.append(QByteArray(6, '\0'));
    out.append('\x04');
    out.append('\x04');
    appendBig(out, objects.size(), 8);
    appendBig(out, 0, 8);
    appendBig(out, table, 8);
    return out;
}

// Object i holds object i + 1 `width` times; the last is a `true`.
QByteArray binaryChain(quint32 length, int width)
{
    // Object i refers to i + 1 `width` times, and the last stays empty and becomes the true;
    // binaryChain(65, 1) nests 64 arrays around it, the same depth as nestedXml(64).
    std::vector<std::vector<quint32>> objects(length);
    for (quint32 i = 0; i + 1 < length; ++i)
        objects[i].assign(width, i + 1);
    return binaryOf(objects);
}

} // namespace

TEST(PropertyList, RefusesWhatWouldExhaustTheReader)
{
    struct Case {
        const char *name;
        QByteArray data;
        const char *why; // empty when the list must be read
    };
    // Each refused case names part of the reason it must give. The chain of 40 objects each
    // holding the next twice is only 39 deep, but counting a shared value every time it is reached
    // gives 2^39 leaves, so it is refused by count.
    const Case cases[] = {
        {"xml 64 levels", nestedXml(64), ""},
        {"xml 65 levels", nestedXml(65), "nested more than 64"},
        {"xml 100,000 levels", nestedXml(100000), "nested more than 64"},
        {"over 16 MiB", QByteArray(16 * 1024 * 1024 + 1, ' '), "larger than"},
        {"binary 64 levels", binaryChain(65, 1), ""},
        {"binary 65 levels", binaryChain(66, 1), "nested more than 64"},
        {"binary 100,000 levels", binaryChain(100000, 1), "nested more than 64"},
        {"binary ladder of shared values", binaryChain(40, 2), "more than 1000000 values"},
        {"binary list holding itself", binaryOf({{1}, {0}}), "contains itself"},
        {"binary reference past the end", binaryOf({{7}}), "refers past"},
        {"binary cut short", binaryChain(3, 1).left(20), "too short"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        const QVariant value = PropertyList::fromData(c.data, &why);
        // An empty `why` marks a case that must be read; its reason is printed only if it was
        // refused.
        if (!*c.why) {
            EXPECT_TRUE(value.isValid()) << why.toStdString();
            continue;
        }
        EXPECT_FALSE(value.isValid());
        EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
    }
}

TEST(PropertyList, ReadsOnlyAsMuchOfAHugeFileAsItNeedsToRefuseIt)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("huge.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file reports a size of 4 GiB without holding data, so the refusal has to come from its
    // size and not from reading it through.
    ASSERT_TRUE(file.resize(qint64(1) << 32)); // sparse: 4 GiB that take no space
    file.close();
    QString why;
    EXPECT_FALSE(PropertyList::read(file.fileName(), &why).isValid());
    EXPECT_TRUE(why.contains("larger than")) << why.toStdString();
}

TEST(PropertyList, AFifoInTheListsPlaceIsRefusedWithoutWaitingForAWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fifo.plist");
    // With no writer, opening the fifo for reading would block, so getting any answer shows read
    // refused it by its file type.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QString why;
    EXPECT_FALSE(PropertyList::read(path, &why).isValid());
    EXPECT_EQ(why, "not a regular file");
}
