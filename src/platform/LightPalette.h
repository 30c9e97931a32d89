#pragma once

#include <QPalette>

namespace platform {

// The colours every window of ours is drawn in: dark text on white, the light look the pages
// were drawn for. Every role of every group is set, so that a window that takes this palette
// passes all of it down to its widgets and no desktop theme (a dark or a high-contrast one)
// changes a colour below it. A text or fill that has a colour of its own sets it over this.
QPalette lightPalette();

} // namespace platform
