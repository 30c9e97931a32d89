/*
 * The SIGTERM and SIGINT handler only sets a flag, which stopRequested() reads.
 */
#include "StopRequest.h"

#include <csignal>

namespace {

volatile sig_atomic_t requested = 0;

void onTerminate(int)
{
    requested = 1;
}

} // namespace

void stopOnTerminate()
{
    struct sigaction action {};
    action.sa_handler = onTerminate; // no SA_RESTART
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool stopRequested()
{
    return requested != 0;
}
