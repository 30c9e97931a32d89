#include "TestPause.h"

#ifdef PUMICOR_SRM_TEST_PAUSE

#include "platform/Fd.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

void pauseForTests(const char *what)
{
    const char *folder = std::getenv("PUMICOR_SRM_PAUSE");
    if (!folder || !*folder)
        return;
    // Neither open waits: with no test at the other end, the tool goes on at once.
    const std::string said = std::string(what) + ' ' + std::to_string(getpid()) + '\n';
    const platform::Fd paused(::open((std::string(folder) + "/paused").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!paused.ok() || ::write(paused.get(), said.data(), said.size()) != ssize_t(said.size()))
        return;
    const platform::Fd resume(::open((std::string(folder) + "/resume").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!resume.ok() || fcntl(resume.get(), F_SETFL, 0) != 0)
        return;
    char byte = 0;
    if (::read(resume.get(), &byte, 1) < 0)
        return; // a signal: the erase sees it next
}

#else

void pauseForTests(const char *) {}

#endif
