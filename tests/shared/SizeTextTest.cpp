/*
 * Table-driven checks of SizeText's format, formatAllUnits and parse. expectAllCases runs every
 * table, once under the default locale and once under a German locale built at run time, and
 * expects the same texts both times.
 */
#include "shared/SizeText.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

struct UnsignedCase {
    uint64_t bytes;
    const char *text;
};
struct SignedCase {
    int64_t bytes;
    const char *text;
};
struct ParseCase {
    const char *text;
    uint64_t bytes;
};

// format uses decimal units and stops at GB: 999 bytes rounds to 1.00 KB, and 2.5×10^12 bytes
// stays 2500.00 GB.
const UnsignedCase convertCases[] = {
    {0, "0.00 KB"},
    {1, "0.00 KB"},
    {999, "1.00 KB"},
    {999999, "1000.00 KB"},
    {1000000, "1.00 MB"},
    {999999999, "1000.00 MB"},
    {1000000000, "1.00 GB"},
    {1234567890, "1.23 GB"},
    {1000000000000ull, "1000.00 GB"},
    {2500000000000ull, "2500.00 GB"},
};

// formatAllUnits writes whole bytes below 1000, negatives included, and goes up to TB.
const SignedCase diskSizeCases[] = {
    {0, "0 byte"},   {999, "999 byte"},    {1000, "1.00 KB"}, {999999, "1000.00 KB"}, {1000000000000ll, "1.00 TB"},
    {-5, "-5 byte"}, {1234567, "1.23 MB"},
};

// parse gives 0 for byte texts, malformed, negative, unknown, overflowing or infinite input, and
// allows leading spaces. Some expected values are not the exact decimal: 1.00 TB gives
// 999999995904, not 10^12, so these tests pin the exact rounding.
const ParseCase parseCases[] = {
    {"", 0},
    {"0.00 KB", 0},
    {"999 byte", 0},
    {"1.00 TB", 999999995904ull},
    {"1.50 TB", 1499999993856ull},
    {"0.29 KB", 289},
    {"1.23 KB", 1230},
    {"12.34 GB", 12340000152ull},
    {"1.00 MB", 1000000},
    {"  2.50 MB", 2500000},
    {"KB", 0},
    {"1K", 0},
    {"-1.00 KB", 0},
    {"abc KB", 0},
    {"1.00 XB", 0},
    {"99999999999999999999.00 TB", 0},
    {"inf KB", 0},
};

void expectAllCases()
{
    for (const auto &c : convertCases)
        EXPECT_EQ(SizeText::format(c.bytes).toStdString(), c.text) << c.bytes;
    for (const auto &c : diskSizeCases) {
        EXPECT_EQ(SizeText::formatAllUnits(c.bytes).toStdString(), c.text) << c.bytes;
        EXPECT_EQ(SizeText::formatAllUnits(c.bytes).toStdString(), c.text) << c.bytes;
    }
    for (const auto &c : parseCases)
        EXPECT_EQ(SizeText::parse(QString::fromLatin1(c.text)), c.bytes) << c.text;
    EXPECT_EQ(SizeText::parse(QString()), 0u);
}

// A German locale built into a temporary folder, so the test needs no locale installed.
class CommaLocale {
public:
    // Builds de_DE into the temporary folder with localedef, then switches both the C library and
    // Qt to it; any failed step returns false and the test skips.
    bool install()
    {
        if (!dir_.isValid())
            return false;
        const QString target = dir_.path() + "/de_DE.UTF-8";
        if (QProcess::execute(QStringLiteral("localedef"), {"-i", "de_DE", "-f", "UTF-8", target}) != 0)
            return false;
        // LOCPATH must be set before setlocale so that glibc looks for the locale in the temporary
        // folder.
        qputenv("LOCPATH", dir_.path().toLocal8Bit());
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            return false;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        return true;
    }
    // Puts back the C locale for both the C library and Qt, so later tests are not affected.
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
        qunsetenv("LOCPATH");
    }

private:
    QTemporaryDir dir_;
};

} // namespace

TEST(SizeTexts, EveryExampleIsBitExact)
{
    expectAllCases();
}

TEST(SizeTexts, SameTextsUnderACommaDecimalLocale)
{
    CommaLocale locale;
    if (!locale.install())
        GTEST_SKIP() << "cannot build a German locale here (localedef missing?)";
    char buffer[16];
    // A comma in printf output shows the C library really switched, so the tables then run under a
    // comma decimal point.
    std::snprintf(buffer, sizeof buffer, "%.2f", 1.5);
    ASSERT_STREQ(buffer, "1,50") << "the locale did not take";
    expectAllCases();
}
