/*
 * Keeps the program's three font faces as names under fixed keys in the settings list and reads
 * them back. writeFont and readFontName take the key text, so a store and its matching read must
 * pass the same literal.
 */
#include "shared/FontSettings.h"

#include "platform/FontName.h"
#include "platform/SettingsList.h"

#include <QFont>

namespace {

void writeFont(const char *key, const QFont &font)
{
    platform::SettingsList::setValue(QLatin1String(key), platform::fontName(font));
}

QString readFontName(const char *key)
{
    const QVariant value = platform::SettingsList::value(QLatin1String(key));
    // A missing value, or one of another type, gives a null QString rather than a converted value.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

void FontSettings::storeLight(const QFont &font)
{
    writeFont("FontLight", font);
}

void FontSettings::storeRegular(const QFont &font)
{
    writeFont("FontRegular", font);
}

void FontSettings::storeBold(const QFont &font)
{
    writeFont("FontBold", font);
}

QString FontSettings::lightName()
{
    return readFontName("FontLight");
}

QString FontSettings::regularName()
{
    return readFontName("FontRegular");
}

QString FontSettings::boldName()
{
    return readFontName("FontBold");
}
