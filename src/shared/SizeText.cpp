/*
 * Turns byte counts into 1000-based size texts such as "1.50 MB" and reads them back, using
 * std::to_chars and std::from_chars so that neither depends on the locale. format and
 * formatAllUnits pick a unit by fixed thresholds and pass the scaled value to sizeText. parse
 * strips the three-character " XX" suffix, reads the leading number with leadingNumber and
 * multiplies it by the unit's factor.
 */
#include "shared/SizeText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// printf-style "%.<decimals>f" + " " + unit, always with a decimal point.
QString sizeText(double value, int decimals, const char *unit)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return QString::fromLatin1(buffer, end - buffer) + ' ' + QLatin1String(unit);
}

bool isBlank(char c)
{
    // These are the six characters isspace accepts in the C locale, tested directly so that the
    // result never varies with the locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The leading decimal number of a text, blanks before it skipped; 0 when there is none.
float leadingNumber(const std::string &text)
{
    size_t at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    // A plus sign is stepped over because from_chars accepts none, but not one before a minus, so
    // "+-3" still fails instead of reading as -3.
    if (at < text.size() && text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-')
        ++at;
    float value = 0;
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::fixed);
    // Any parse failure, out-of-range included, gives 0, which parse then rejects.
    return result.ec == std::errc() ? value : 0.0f;
}

} // namespace

QString SizeText::format(uint64_t bytes)
{
    if (bytes == 0)
        return sizeText(0.0, 2, "KB");
    const float f = static_cast<float>(bytes);
    // The value is scaled and rounded to two decimals, for example 1,234,567 bytes gives "1.23
    // MB".
    if (bytes <= 999999ull)
        return sizeText(f / 1000.0f, 2, "KB");
    if (bytes <= 999999999ull)
        return sizeText(f / 1000000.0f, 2, "MB");
    return sizeText(f / 1000000000.0f, 2, "GB");
}

QString SizeText::formatAllUnits(int64_t bytes)
{
    const double d = static_cast<double>(bytes);
    // Negative counts also land in this branch and are shown as whole bytes.
    if (bytes <= 999)
        return sizeText(static_cast<float>(bytes), 0, "byte");
    if (bytes <= 999999)
        return sizeText(static_cast<float>(d / 1000.0), 2, "KB");
    if (bytes <= 999999999)
        return sizeText(static_cast<float>(d / 1000000.0), 2, "MB");
    if (bytes <= 999999999999ll)
        return sizeText(static_cast<float>(d / 1000000000.0), 2, "GB");
    return sizeText(static_cast<float>(d / 1000000000000.0), 2, "TB");
}

uint64_t SizeText::parse(const QString &text)
{
    if (text.size() < 3)
        return 0;
    // Drops the last three characters, the space and the two-letter unit, so "1.50 MB" leaves
    // "1.50".
    const float number = leadingNumber(text.left(text.size() - 3).toStdString());
    // Zero, negative, NaN and infinite numbers all give 0; the negated comparison is what sends
    // NaN to this return.
    if (!(number > 0.0f) || !std::isfinite(number))
        return 0;
    double factor;
    if (text.endsWith(QLatin1String("KB")))
        factor = 1000.0;
    else if (text.endsWith(QLatin1String("MB")))
        factor = 1000000.0;
    else if (text.endsWith(QLatin1String("GB")))
        factor = 1000000000.0;
    else if (text.endsWith(QLatin1String("TB")))
        factor = static_cast<double>(1e12f); // 10^12 as the single-precision value it was read with
    else
        return 0;
    const double product = static_cast<double>(number) * factor;
    // A product from 2^64 up does not fit uint64_t, so it gives 0 instead of being converted.
    if (product >= 18446744073709551616.0) // 2^64: out of range
        return 0;
    return static_cast<uint64_t>(product);
}
