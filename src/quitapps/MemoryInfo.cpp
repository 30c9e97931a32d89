/*
 * Gives used memory as a percentage of the total, refusing inconsistent readings.
 */
#include "quitapps/MemoryInfo.h"

std::optional<float> MemoryInfo::usedPercent() const
{
    if (totalMemory == 0 || availableMemory > totalMemory)
        return std::nullopt;
    return float(double(usedMomory) / double(totalMemory) * 100.0);
}
