// The mount table is read from the kernel's mountinfo text, whose fields hold names that any
// user who can mount something chooses.
#include "platform/MountTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = [] {
        char name[] = "/tmp/pumicor-fuzz-mountinfo-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(name);
    }();
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const platform::LinuxMountTable table(path, "/nonexistent-sys");
    for (const auto &mount : table.mounts())
        table.disk(mount.major, mount.minor);
    return 0;
}
