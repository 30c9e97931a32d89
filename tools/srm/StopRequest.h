#pragma once

// SIGTERM and SIGINT ask the erase to end between two blocks, without restarting the call
// they interrupt, so that a long write returns early.
void stopOnTerminate();
bool stopRequested();
