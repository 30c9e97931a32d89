#pragma once

#include <cstdint>

namespace platform {
class SystemVersion;
} // namespace platform

// The system's version as the tools compare it.
class SystemFacts {
public:
    SystemFacts() = delete;

    // major * 100 + minor of what `system` says (10.9 gives 1009, 13.0 gives 1300); 1000 when
    // it cannot say.
    static int32_t versionNumber(platform::SystemVersion &system);
    // Fills the places given (each may be null); 10.0.0 when `system` cannot say.
    static void version(platform::SystemVersion &system, uint32_t *major, uint32_t *minor, uint32_t *bugFix);
};
