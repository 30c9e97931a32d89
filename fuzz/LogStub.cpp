// Fuzz targets link only the readers they drive: their log lines go nowhere, and the services
// a reader may ask for (the X server's windows, say) are all absent.
#include "platform/Log.h"
#include "platform/Services.h"

namespace platform {
void log(const QString &) {}
void logDebug(const QString &) {}
Services &services()
{
    static Services none;
    return none;
}
} // namespace platform
