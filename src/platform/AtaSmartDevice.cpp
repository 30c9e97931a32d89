/*
 * Sends SMART commands to an ATA disk through the Linux SG_IO ioctl, each wrapped in an ATA
 * PASS-THROUGH (16) command block. open() gets a read-only, non-blocking descriptor, which the
 * object closes when it is destroyed. cdb() builds the block for a feature, and send() runs it.
 * Reads of data and thresholds fill one caller's block, while enabling operations moves no data.
 * Every call returns 0, the errno of a failed ioctl, or EIO when the device, host or driver
 * reports a failure.
 */
#include "platform/AtaSmartDevice.h"

#include <cerrno>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

AtaSmartDevice::AtaSmartDevice(int fd) : fd_(fd) {}

AtaSmartDevice::~AtaSmartDevice()
{
    ::close(fd_);
}

std::unique_ptr<AtaSmartDevice> AtaSmartDevice::open(const std::string &devicePath)
{
    const int fd = ::open(devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<AtaSmartDevice>(fd);
}

std::array<uint8_t, 16> AtaSmartDevice::cdb(Feature feature)
{
    const bool reads = feature != EnableOperations;
    std::array<uint8_t, 16> command{};
    command[0] = 0x85;                    // ATA PASS-THROUGH (16)
    command[1] = reads ? 4 << 1 : 3 << 1; // protocol: PIO data-in, or non-data
    // Reads: the transfer goes to us, its length is counted in blocks, given in the count field.
    command[2] = reads ? 0x0E : 0x00;
    command[4] = feature;
    command[6] = reads ? 1 : 0; // one block
    command[10] = 0x4F;         // LBA mid and high carry the SMART signature
    command[12] = 0xC2;
    command[14] = 0xB0; // SMART
    return command;
}

int AtaSmartDevice::send(Feature feature, Block *block)
{
    std::array<uint8_t, 16> command = cdb(feature);
    std::array<uint8_t, 32> sense{};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.cmd_len = uint8_t(command.size());
    io.cmdp = command.data();
    io.mx_sb_len = uint8_t(sense.size());
    io.sbp = sense.data();
    io.timeout = 5000; // milliseconds
    if (block) {
        // The buffer is zeroed first, so any bytes the disk does not transfer read as zero.
        block->fill(0);
        io.dxfer_direction = SG_DXFER_FROM_DEV;
        io.dxfer_len = unsigned(block->size());
        io.dxferp = block->data();
    } else {
        io.dxfer_direction = SG_DXFER_NONE;
    }
    if (::ioctl(fd_, SG_IO, &io) != 0)
        return errno;
    // The ioctl can succeed while the command fails. A nonzero SCSI or host status, or any of the
    // driver status's low four bits, counts as EIO.
    if (io.status != 0 || io.host_status != 0 || (io.driver_status & 0x0F) != 0)
        return EIO;
    return 0;
}

int AtaSmartDevice::enableOperations()
{
    return send(EnableOperations, nullptr);
}

int AtaSmartDevice::readData(Block &block)
{
    return send(ReadData, &block);
}

int AtaSmartDevice::readThresholds(Block &block)
{
    return send(ReadThresholds, &block);
}

} // namespace platform
