#pragma once

#include <cstdint>

namespace platform {

// The operating-system version as the program compares it (major.minor.bugFix).
class SystemVersion {
public:
    struct Numbers {
        uint32_t major = 0;
        uint32_t minor = 0;
        uint32_t bugFix = 0;
    };

    virtual ~SystemVersion() = default;
    // 0 and the numbers, or an error code for the log.
    virtual long query(Numbers &numbers) = 0;
};

// Linux answers as version 13.0: every version-dependent path takes its newest branch, and
// the prompts for platform permissions that Linux lacks never apply.
class LinuxSystemVersion : public SystemVersion {
public:
    long query(Numbers &numbers) override;
};

} // namespace platform
