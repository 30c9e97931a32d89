/*
 * Turns lsblk's JSON into a tree of BlockDevice values and adds what blkid found. parseLsblk takes
 * the top-level "blockdevices" array and hands each entry to readDevice, which fills one device
 * and recurses into its "children". A single bad entry at any depth fails the whole parse.
 * lsblkColumns names the columns that readDevice reads. applyProbe later fills only the fields
 * that lsblk left empty, so lsblk's values take precedence.
 */
#include "BlockDevice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace diskutil {

namespace {

// A missing key or a value that is not a string gives an empty string, which the callers treat as
// absent.
std::string text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().toStdString();
}

// Older lsblk versions write numbers and flags as strings ("1", "0").
uint64_t number(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A string that is not a number converts to 0, the same as an absent value.
    if (value.isString())
        return value.toString().toULongLong();
    // Anything but a size a disk can have (negative, huge, not a number) reads as absent.
    const double size = value.toDouble();
    // A NaN fails both comparisons and so also reads as 0. A fractional value is truncated by the
    // cast.
    return size >= 0 && size < 18446744073709551616.0 ? static_cast<uint64_t>(size) : 0;
}

bool flag(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Only the string "1" counts as set, so "0" and every other string read as false.
    if (value.isString())
        return value.toString() == QLatin1String("1");
    return value.toBool();
}

bool readDevice(const QJsonObject &object, BlockDevice &device)
{
    device.name = text(object, "name");
    device.kname = text(object, "kname");
    // When lsblk gives no kernel name, the display name stands in for it.
    if (device.kname.empty())
        device.kname = device.name;
    // node() puts "/dev/" in front of kname, so a slash would make the node point outside /dev.
    // Such a device, and with it the whole listing, is rejected.
    if (device.kname.empty() || device.kname.find('/') != std::string::npos)
        return false;
    // Both numbers are required: "8:17" gives major 8 and minor 17, while an empty or one-number
    // value rejects the device.
    if (std::sscanf(text(object, "maj:min").c_str(), "%u:%u", &device.major, &device.minor) != 2)
        return false;
    device.type = text(object, "type");
    device.size = number(object, "size");
    device.fsType = text(object, "fstype");
    device.fsVersion = text(object, "fsver");
    device.label = text(object, "label");
    device.uuid = text(object, "uuid");
    device.partUuid = text(object, "partuuid");
    device.partLabel = text(object, "partlabel");
    device.partType = text(object, "parttype");
    device.partTypeName = text(object, "parttypename");
    device.ptType = text(object, "pttype");
    device.transport = text(object, "tran");
    device.removable = flag(object, "rm");
    device.hotplug = flag(object, "hotplug");
    device.readOnly = flag(object, "ro");
    // Children go through the same checks, so a bad partition fails its disk and that fails
    // parseLsblk.
    for (const QJsonValue child : object.value(QLatin1String("children")).toArray()) {
        BlockDevice holder;
        if (!readDevice(child.toObject(), holder))
            return false;
        device.children.push_back(std::move(holder));
    }
    return true;
}

} // namespace

void BlockDevice::applyProbe(const QByteArray &exportOutput)
{
    // Each line has the form KEY=value. A line with no '=' or with an empty key (equals at 0) is
    // skipped.
    for (const QByteArray &line : exportOutput.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals);
        // export format escapes blanks and quotes with a backslash
        std::string value;
        const QByteArray raw = line.mid(equals + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size())
                ++i;
            value += raw[i];
        }
        std::string *field = key == "TYPE"              ? &fsType
                             : key == "VERSION"         ? &fsVersion
                             : key == "LABEL"           ? &label
                             : key == "UUID"            ? &uuid
                             : key == "PTTYPE"          ? &ptType
                             : key == "PART_ENTRY_UUID" ? &partUuid
                                                        : nullptr;
        // Only empty fields are filled. This keeps lsblk's values, and when a key repeats, the
        // first one wins.
        if (field && field->empty())
            *field = value;
    }
}

QString lsblkColumns()
{
    // FSVER and PARTTYPENAME came with util-linux 2.36, older than any system Qt 6 runs on.
    return QStringLiteral("NAME,KNAME,MAJ:MIN,TYPE,SIZE,FSTYPE,FSVER,LABEL,UUID,PARTUUID,PARTLABEL,PARTTYPE,"
                          "PARTTYPENAME,PTTYPE,TRAN,RM,HOTPLUG,RO");
}

bool parseLsblk(const QByteArray &json, std::vector<BlockDevice> &devices)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonValue list = document.object().value(QLatin1String("blockdevices"));
    // When there is no array, `devices` is left untouched. A failure later in the loop leaves it
    // holding the entries read so far.
    if (!list.isArray())
        return false;
    devices.clear();
    for (const QJsonValue entry : list.toArray()) {
        BlockDevice device;
        if (!readDevice(entry.toObject(), device))
            return false;
        devices.push_back(std::move(device));
    }
    return true;
}

} // namespace diskutil
