#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// Property lists (XML and binary) as QVariant trees: dictionaries are QVariantMap, arrays
// QVariantList, strings QString, integers qint64, reals double, booleans bool, dates
// QDateTime (UTC) and data QByteArray.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    // An invalid QVariant when the data is not a property list, or one too large or too
    // deeply nested to read safely (PropertyListLimits); `error`, when given, then says why.
    static QVariant fromData(const QByteArray &data, QString *error = nullptr);
    static QVariant read(const QString &path, QString *error = nullptr);
    static QByteArray toData(const QVariant &value, Format format = Format::Xml);
    // Atomic: the file is replaced whole or not at all. false when it cannot be written.
    static bool write(const QString &path, const QVariant &value, Format format = Format::Xml);
};

} // namespace platform
