#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The SMART commands of one disk. Each answers 0 or an error number.
class SmartDevice {
public:
    // A block as SMART READ DATA and READ THRESHOLDS return it.
    using Block = std::array<uint8_t, 512>;

    // Where the disk is looked for; tests point every root into a fixture.
    struct Roots {
        std::string mountInfo = "/proc/self/mountinfo";
        std::string sys = "/sys";
        std::string dev = "/dev";
        std::string udevData = "/run/udev/data";
    };

    virtual ~SmartDevice() = default;
    virtual int enableOperations() = 0;
    virtual int readData(Block &block) = 0;
    virtual int readThresholds(Block &block) = 0;

    // The disk a name means ("disk0" is the disk under "/"; a kernel name such as "sda"
    // means itself), through its hwmon temperature when it has one, else through ATA
    // pass-through when the device may be opened. Null when neither is there.
    static std::unique_ptr<SmartDevice> open(const std::string &name, const Roots &roots);
    static std::unique_ptr<SmartDevice> open(const std::string &name);
};

} // namespace platform
