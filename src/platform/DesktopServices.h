#pragma once

namespace platform {

struct Services;

// Sets the services that reach the desktop through Qt Gui or the X server: the workspace, the
// compositor and the top-level windows. Platform's core links neither, so a program with a
// window calls this when it starts.
void addDesktopServices(Services &services);

} // namespace platform
