#include "quitapps/MemoryInfo.h"

std::optional<float> MemoryInfo::usedPercent() const
{
    if (totalMemory == 0 || freeMemory > totalMemory || inactiveMemory > totalMemory - freeMemory)
        return std::nullopt;
    return float(double(usedMomory) / double(totalMemory) * 100.0);
}
