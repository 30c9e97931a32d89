#include "platform/HwmonSmartDevice.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>

namespace platform {

HwmonSmartDevice::HwmonSmartDevice(std::string inputPath) : inputPath_(std::move(inputPath)) {}

int HwmonSmartDevice::readData(Block &block)
{
    std::ifstream in(inputPath_);
    long long millidegrees = 0;
    if (!(in >> millidegrees))
        return EIO;
    block.fill(0);
    const long degrees = std::clamp(std::lround(double(millidegrees) / 1000.0), -128L, 127L);
    // Entry 0 of the attribute table starts at byte 2: id, two flag bytes, current and worst
    // values, then the raw bytes, least significant first.
    block[2] = 194;
    block[2 + 3] = 100;
    block[2 + 4] = 100;
    block[2 + 5] = uint8_t(int8_t(degrees));
    return 0;
}

int HwmonSmartDevice::readThresholds(Block &block)
{
    block.fill(0);
    return 0;
}

} // namespace platform
