/*
 * Fills the desktop slots of the services with the Linux implementations, replacing whatever
 * objects those slots held before.
 */
#include "platform/DesktopServices.h"

#include "platform/Compositor.h"
#include "platform/Services.h"
#include "platform/TopWindows.h"
#include "platform/Workspace.h"

namespace platform {

void addDesktopServices(Services &services)
{
    services.workspace = std::make_shared<LinuxWorkspace>();
    services.compositor = std::make_shared<LinuxCompositor>();
    services.windows = std::make_shared<X11TopWindows>();
}

} // namespace platform
