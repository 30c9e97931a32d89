/*
 * Converts between a font and its settings name through one table that pairs nine named weights
 * with their words both ways, so writing a name and reading it back gives the same weight.
 */
#include "platform/FontName.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

constexpr std::array<std::pair<QFont::Weight, const char *>, 9> weightNames{{
    {QFont::Thin, "Thin"},
    {QFont::ExtraLight, "ExtraLight"},
    {QFont::Light, "Light"},
    {QFont::Normal, "Regular"},
    {QFont::Medium, "Medium"},
    {QFont::DemiBold, "Semibold"},
    {QFont::Bold, "Bold"},
    {QFont::ExtraBold, "ExtraBold"},
    {QFont::Black, "Black"},
}};

} // namespace

QString fontName(const QFont &font)
{
    // The nearest named weight, so a font of weight 350 is still "Light" or "Regular".
    const auto *nearest = &weightNames.front();
    // Strict less-than keeps the earlier entry on a tie: weight 450 sits between Normal and Medium
    // and stays "Regular".
    for (const auto &entry : weightNames)
        if (std::abs(entry.first - font.weight()) < std::abs(nearest->first - font.weight()))
            nearest = &entry;
    return font.family() + '-' + QLatin1String(nearest->second);
}

QFont fontWithName(const QString &name, qreal pixelSize)
{
    QFont font;
    QString family = name;
    QFont::Weight weight = QFont::Normal;
    const qsizetype hyphen = name.lastIndexOf('-');
    // Only the last hyphen counts, so "Noto Sans-Semi-Bold" reads as family "Noto Sans-Semi" at
    // Bold; a leading hyphen keeps the whole name as the family.
    if (hyphen > 0) {
        const QString suffix = name.mid(hyphen + 1);
        for (const auto &entry : weightNames)
            if (suffix == QLatin1String(entry.second)) {
                family = name.left(hyphen);
                weight = entry.first;
            }
    }
    font.setFamily(family);
    font.setWeight(weight);
    // Rounded and at least one pixel, so 0.4 gives 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}

} // namespace platform
