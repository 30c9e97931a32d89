#pragma once

#include "platform/SmartDevice.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Decoding of a 12-byte attribute entry of a SMART data block: id, flags, current and worst
// values, six raw bytes (least significant first), a reserved byte.
uint64_t ataAttrRawValue(const uint8_t *entry);
int defaultRawFormat(uint8_t id);
int32_t ataFormatAttrRawValue(const uint8_t *entry);

// The temperature, power-on hours and power-cycle count of one disk, read through SMART.
// Every call does device I/O: keep it off the main thread, one call at a time.
class SmartAttribute {
public:
    using Opener = std::function<std::unique_ptr<platform::SmartDevice>(const std::string &name)>;

    // The default opener finds the disk on this machine.
    explicit SmartAttribute(Opener opener = {});

    // Opens the disk ("disk0" when empty), switches SMART on and reads the attributes once.
    // Without a device the reader stays closed and later re-reads do nothing.
    void getSmartAttribute(const QString &name);
    // Re-reads the attributes; then reports a temperature of at least 1 degree.
    void readThresholds();
    // Takes the three attributes out of a 512-byte data block.
    void printSmart(const uint8_t *block);

    int32_t getTemperature() const { return iTemperature_; }
    uint64_t powerOnHours() const { return u64PowerOnHour_; }
    uint64_t powerCycleCount() const { return u64PowerCycleCount_; }
    bool isOpened() const { return device_ != nullptr; }

    // Hears the temperature as decimal text after each re-read that found one.
    void setUpdateTemperature(std::function<void(const QString &)> listener)
    {
        updateTemperature_ = std::move(listener);
    }

private:
    // Reads data, then thresholds; parses the data only when both succeed.
    bool readAndParse(bool resetOnThresholdFailure);

    Opener opener_;
    std::unique_ptr<platform::SmartDevice> device_;
    int32_t iTemperature_ = 0;
    uint64_t u64PowerOnHour_ = 0;
    uint64_t u64PowerCycleCount_ = 0;
    std::function<void(const QString &)> updateTemperature_;
};
