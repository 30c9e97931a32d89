// Fuzz targets link only the readers they drive; their log lines go nowhere.
#include "platform/Log.h"

namespace platform {
void log(const QString &) {}
void logDebug(const QString &) {}
} // namespace platform
