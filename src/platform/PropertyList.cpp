/*
 * Converts property lists, binary or XML, to and from Qt variants using libplist. fromData checks
 * the data against the size limits, parses it into a plist tree owned by PlistPtr and walks that
 * tree recursively with toVariant. toData builds a tree from a variant with fromVariant and
 * serializes it. read and write wrap these two: read opens only a regular file, and write replaces
 * the file through a QSaveFile. Integers are stored unsigned, with negative values in two's
 * complement, and dates are counted from the start of 2001.
 */
#include "platform/PropertyList.h"

#include "platform/Log.h"
#include "platform/PropertyListLimits.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTimeZone>

#include <plist/plist.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace platform {

namespace {

// Lets a unique_ptr own a whole plist tree, so plist_free releases it on every return path.
struct PlistDeleter {
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Property-list dates count seconds from the start of 2001, UTC.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

// Takes ownership of a string allocated by the library: it is copied into a QString and freed
// here, so the caller must not use the pointer afterwards.
QString takeString(char *text)
{
    const QString result = QString::fromUtf8(text);
    std::free(text);
    return result;
}

// Converts a node and everything below it; a node type not handled here gives an invalid QVariant.
QVariant toVariant(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // The iterator gives a null value after the last item; the key pointer is freed in
            // either case, since freeing null does nothing.
            if (!value) {
                std::free(key);
                break;
            }
            // QVariantMap::insert replaces an existing key, so with duplicate keys the last one
            // wins.
            map.insert(takeString(key), toVariant(value));
        }
        std::free(it);
        return map;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i)
            list.append(toVariant(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_STRING: {
        // By pointer and length: a string holding a NUL byte makes the copying getter abort.
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(text, static_cast<qsizetype>(length));
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return static_cast<qint64>(value); // negative integers are stored two's complement
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Sub-millisecond precision is dropped: sec 1 and usec 500000 give 1000 + 500 = 1500 ms
        // after the reference date.
        return referenceDate().addMSecs(qint64(sec) * 1000 + usec / 1000);
    }
    case PLIST_DATA: {
        char *bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        QByteArray data(bytes, static_cast<qsizetype>(length));
        std::free(bytes);
        return data;
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return static_cast<qint64>(value);
    }
    default:
        return {};
    }
}

// Returns a new node, or null for a value with no property-list form; containers skip such
// children instead of failing as a whole.
plist_t fromVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (plist_t item = fromVariant(it.value()))
                plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
        return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant &item : value.toList())
            if (plist_t node = fromVariant(item))
                plist_array_append_item(array, node);
        return array;
    }
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        // Signed values are cast to 64-bit unsigned, so -1 is stored as 2^64-1, and toVariant's
        // cast reads it back as -1.
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QDateTime: {
        const qint64 ms = referenceDate().msecsTo(value.toDateTime());
        // Seconds are rounded toward minus infinity so the microsecond part stays non-negative: ms
        // -1500 gives sec -2 and usec (-1500 + 2000) * 1000 = 500000.
        const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>((ms - sec * 1000) * 1000));
    }
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), static_cast<uint64_t>(data.size()));
    }
    default:
        // QString has no case of its own and lands here, as does any other type that converts to a
        // string.
        if (value.canConvert<QString>())
            return plist_new_string(value.toString().toUtf8().constData());
        return nullptr;
    }
}

} // namespace

QVariant PropertyList::fromData(const QByteArray &data, QString *error)
{
    // Stores the reason only when the caller passed an error pointer, and always returns an
    // invalid variant.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QVariant();
    };
    if (data.isEmpty())
        return fail(QStringLiteral("empty"));
    // The limits are checked before libplist sees the data, so input that is refused is never
    // parsed.
    if (const QString why = PropertyListLimits::check(data); !why.isEmpty())
        return fail(why);
    plist_t root = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &root);
    // root stays null when the bytes parse neither as binary nor as XML.
    if (!root)
        return fail(QStringLiteral("not a property list"));
    // Owned from this point, so the tree is freed once the conversion returns.
    PlistPtr owner(root);
    return toVariant(root);
}

QVariant PropertyList::read(const QString &path, QString *error)
{
    // Only a regular file: a FIFO left under the list's name must not hold the caller. A link
    // there is followed, as settings kept elsewhere are linked in.
    const int fd = openRegularFile(QFile::encodeName(path).toStdString(), LastLink::Follow);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = fd >= 0           ? file.errorString()
                     : errno == EINVAL ? QStringLiteral("not a regular file")
                                       : errnoText(errno);
        // The descriptor is closed here because QFile did not open it and so did not take it over.
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    // One byte past the limit is enough to refuse a file without reading all of it.
    return fromData(file.read(PropertyListLimits::maxBytes + 1), error);
}

QByteArray PropertyList::toData(const QVariant &value, Format format)
{
    PlistPtr root(fromVariant(value));
    // A value with no property-list form gives empty data, which write treats as failure.
    if (!root)
        return {};
    char *out = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary) {
        // libplist allocates the output buffer; it is copied into the QByteArray and then released
        // with the library's own matching free function.
        plist_to_bin(root.get(), &out, &length);
        QByteArray data(out, static_cast<qsizetype>(length));
        plist_to_bin_free(out);
        return data;
    }
    plist_to_xml(root.get(), &out, &length);
    QByteArray data(out, static_cast<qsizetype>(length));
    plist_to_xml_free(out);
    return data;
}

bool PropertyList::write(const QString &path, const QVariant &value, Format format)
{
    const QByteArray data = toData(value, format);
    if (data.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces `path` only on commit, which returns false
    // if any write failed, leaving the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}

} // namespace platform
