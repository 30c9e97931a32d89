/*
 * Reads one disk's SMART attribute table and keeps three of its raw values. getSmartAttribute
 * opens the device through the opener and switches SMART on; readAndParse then fetches the data
 * and threshold blocks, and printSmart walks the data block's entries. The opened device is kept,
 * so readThresholds can re-read later and pass the temperature to the listener; without a
 * successful open it does nothing. The free functions turn an entry's six raw bytes into one
 * number, masked by a format chosen from the entry's id.
 */
#include "quitapps/SmartAttribute.h"

#include "platform/Log.h"

#include <cerrno>

uint64_t ataAttrRawValue(const uint8_t *entry)
{
    // The raw bytes are entry[5] to entry[10], least significant first. The loop starts at the top
    // byte, so each shift moves the bytes already taken up: bytes 2A 01 00 00 00 00 give 0x012A =
    // 298.
    const uint8_t *raw = entry + 5;
    uint64_t value = 0;
    for (int i = 5; i >= 0; --i)
        value = (value << 8) | raw[i];
    return value;
}

int defaultRawFormat(uint8_t id)
{
    switch (id) {
    case 3:
        return 10;
    case 5:
    case 196:
        return 9;
    case 9:
    case 240:
        return 11;
    case 190:
    case 194:
        return 18;
    default:
        return 3;
    }
}

int32_t ataFormatAttrRawValue(const uint8_t *entry)
{
    const uint64_t raw = ataAttrRawValue(entry);
    switch (defaultRawFormat(entry[0])) {
    case 9:
    case 10:
        return int32_t(raw & 0xFFFF);
    case 11:
    case 12:
        return int32_t(raw & 0xFFFFFF);
    case 18:
        // Only the low byte counts, read as signed: raw 0x00001E00002A gives 42, and a low byte of
        // 0xF0 gives -16.
        return int8_t(raw & 0xFF);
    default:
        // Any other format keeps the low four bytes, reinterpreted as signed.
        return int32_t(uint32_t(raw));
    }
}

SmartAttribute::SmartAttribute(Opener opener) : opener_(std::move(opener))
{
    if (!opener_)
        opener_ = [](const std::string &name) { return platform::SmartDevice::open(name); };
}

void SmartAttribute::getSmartAttribute(const QString &name)
{
    const QString device = name.isEmpty() ? QStringLiteral("disk0") : name;
    platform::log(QStringLiteral("pathname = /dev/%1").arg(device));
    // The opened device replaces any earlier one; a null result leaves the reader closed.
    device_ = opener_(device.toStdString());
    if (!device_) {
        platform::log(QStringLiteral("Find this device's parent and try again: /dev/%1 has no SMART data (%2)")
                          .arg(device, platform::errnoText(ENODEV)));
        return;
    }
    if (const int error = device_->enableOperations(); error != 0) {
        platform::log(QStringLiteral("SMARTEnableDisableOperations failed with %1! /dev/%2: %3")
                          .arg(error)
                          .arg(device, platform::errnoText(error)));
        return;
    }
    platform::log("SMARTEnableDisableOperations enable success");
    readAndParse(false);
}

void SmartAttribute::readThresholds()
{
    if (!device_)
        return;
    readAndParse(true);
    // A failed threshold read has just set the temperature to 0, so no stale value is reported
    // after it.
    if (iTemperature_ >= 1 && updateTemperature_)
        updateTemperature_(QString::number(iTemperature_));
}

bool SmartAttribute::readAndParse(bool resetOnThresholdFailure)
{
    platform::SmartDevice::Block data{}, thresholds{};
    if (const int error = device_->readData(data); error != 0) {
        platform::log(QStringLiteral("SMARTReadData failed with %1! %2").arg(error).arg(platform::errnoText(error)));
        return false;
    }
    platform::log("SMARTReadData success");
    if (const int error = device_->readThresholds(thresholds); error != 0) {
        if (resetOnThresholdFailure)
            iTemperature_ = 0;
        platform::log(
            QStringLiteral("SMARTReadDataThresholds failed with %1! %2").arg(error).arg(platform::errnoText(error)));
        return false;
    }
    platform::log("SMARTReadDataThresholds success");
    printSmart(data.data());
    return true;
}

void SmartAttribute::printSmart(const uint8_t *block)
{
    for (int k = 0; k < 30; ++k) {
        // Entries start after a two-byte header and are 12 bytes each; the 30 of them end at byte
        // 362 of the block.
        const uint8_t *entry = block + 2 + 12 * k;
        switch (entry[0]) {
        case 9:
            u64PowerOnHour_ = uint64_t(int64_t(ataFormatAttrRawValue(entry)));
            break;
        case 12:
            u64PowerCycleCount_ = uint64_t(int64_t(ataFormatAttrRawValue(entry)));
            break;
        case 194:
            iTemperature_ = ataFormatAttrRawValue(entry);
            break;
        default:
            break;
        }
    }
    platform::log(QStringLiteral("Uptime = %1, Powercyclecount = %2, iTemperature = %3")
                      .arg(qlonglong(u64PowerOnHour_))
                      .arg(qlonglong(u64PowerCycleCount_))
                      .arg(iTemperature_));
}
