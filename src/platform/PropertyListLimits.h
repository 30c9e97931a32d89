#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Decides whether bytes from outside may be handed to the property-list parser. The parser
// recurses once per level and copies a value each time a binary list refers to it, so a file
// nested thousands of levels deep, or a small binary list whose values refer to one another
// in a ladder, would crash or exhaust the program. The check reads the structure alone,
// iteratively, before any value is built.
class PropertyListLimits {
public:
    static constexpr qsizetype maxBytes = 16 * 1024 * 1024;
    static constexpr int maxDepth = 64;
    static constexpr qint64 maxValues = 1000000;

    // Empty when the data is within the limits, else why it is refused.
    static QString check(const QByteArray &data);

private:
    static QString checkXml(const QByteArray &data);
    static QString checkBinary(const QByteArray &data);
};

} // namespace platform
