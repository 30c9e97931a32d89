#pragma once

#include "platform/SmartDevice.h"

namespace platform {

// SMART commands sent to an ATA disk through the SCSI generic ATA PASS-THROUGH (16) command.
class AtaSmartDevice : public SmartDevice {
public:
    // SMART sub-commands, given in the feature register.
    enum Feature : uint8_t { ReadData = 0xD0, ReadThresholds = 0xD1, EnableOperations = 0xD8 };

    // Takes over an open descriptor of the disk.
    explicit AtaSmartDevice(int fd);
    ~AtaSmartDevice() override;
    AtaSmartDevice(const AtaSmartDevice &) = delete;
    AtaSmartDevice &operator=(const AtaSmartDevice &) = delete;

    // The device when it can be opened (usually only with the administrator's rights).
    static std::unique_ptr<AtaSmartDevice> open(const std::string &devicePath);

    int enableOperations() override;
    int readData(Block &block) override;
    int readThresholds(Block &block) override;

    // The command block for a sub-command; a read moves one 512-byte block from the disk.
    static std::array<uint8_t, 16> cdb(Feature feature);

private:
    int send(Feature feature, Block *block);

    int fd_;
};

} // namespace platform
