// The disk utility reads lsblk's JSON and blkid's export lines, which carry labels and names
// that whoever formatted a stick chose.
#include "../tools/diskutil/BlockDevice.h"

#include <cstdint>

namespace {

void probeAll(std::vector<diskutil::BlockDevice> &devices, const QByteArray &text)
{
    for (diskutil::BlockDevice &device : devices) {
        device.applyProbe(text);
        probeAll(device.children, text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    std::vector<diskutil::BlockDevice> devices;
    diskutil::parseLsblk(text, devices);
    probeAll(devices, text);
    diskutil::BlockDevice probed;
    probed.applyProbe(text);
    return 0;
}
