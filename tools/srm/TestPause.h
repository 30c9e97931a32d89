#pragma once

// Lets a test act at a fixed point of an erase: in a build with tests, when the environment
// names a folder in PUMICOR_SRM_PAUSE, the tool writes "<what> <pid>" to the FIFO "paused"
// there and waits for a byte on the FIFO "resume". Anywhere else it does nothing.
void pauseForTests(const char *what);
