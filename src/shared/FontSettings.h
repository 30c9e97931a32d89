#pragma once

#include <QString>

class QFont;

// The program's three faces, kept by name in the settings list ("FontLight", "FontRegular",
// "FontBold").
class FontSettings {
public:
    FontSettings() = delete;

    // A store does nothing when there is no settings list.
    static void storeLight(const QFont &font);
    static void storeRegular(const QFont &font);
    static void storeBold(const QFont &font);
    // The stored name (platform::fontWithName turns it into a font), or a null text.
    static QString lightName();
    static QString regularName();
    static QString boldName();
};
