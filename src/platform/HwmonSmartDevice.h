#pragma once

#include "platform/SmartDevice.h"

namespace platform {

// A disk whose driver reports its temperature through hwmon: the reading is handed out as
// the temperature attribute (194) of an otherwise empty SMART data block.
class HwmonSmartDevice : public SmartDevice {
public:
    explicit HwmonSmartDevice(std::string inputPath);

    int enableOperations() override { return 0; }
    int readData(Block &block) override;
    int readThresholds(Block &block) override;

private:
    std::string inputPath_;
};

} // namespace platform
