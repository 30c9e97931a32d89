/*
 * Supplies the folders and services an uninstall uses. A context stored through set wins, read
 * under a mutex. Otherwise each call builds a fresh one from the standard folders, and
 * set(nullopt) returns to that default.
 */
#include "uninstaller/UninstallerContext.h"

#include "platform/DesktopEntry.h"
#include "platform/Services.h"
#include "platform/StandardFolders.h"
#include "uninstaller/PackageKitBus.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex &lock()
{
    // Function-local statics are created on first use, and that creation is thread-safe.
    static std::mutex mutex;
    return mutex;
}

std::optional<UninstallerContext> &setContext()
{
    static std::optional<UninstallerContext> context;
    return context;
}

// An XDG folder from the environment when the home is the session's own, else its default
// below the home the standard folders give.
std::string xdgFolder(const char *variable, const std::string &home, const char *fallback)
{
    const char *value = std::getenv(variable);
    const char *sessionHome = std::getenv("HOME");
    // The variable is used only when it is absolute and the home is the session's $HOME. Otherwise
    // a home of "/home/a" gives "/home/a/.config".
    if (value && *value == '/' && sessionHome && home == sessionHome)
        return value;
    return home + fallback;
}

} // namespace

UninstallerContext UninstallerContext::current()
{
    {
        // The guard ends with this block, so the default is built without holding the lock.
        const std::lock_guard<std::mutex> guard(lock());
        if (setContext())
            return *setContext();
    }
    const platform::StandardFolders::Roots &roots = platform::services().folders->roots();
    UninstallerContext context;
    context.home = roots.home;
    context.configHome = xdgFolder("XDG_CONFIG_HOME", roots.home, "/.config");
    context.stateHome = xdgFolder("XDG_STATE_HOME", roots.home, "/.local/state");
    context.dataHome = roots.dataHome;
    context.cacheHome = roots.cacheHome;
    context.downloadDir = roots.downloadDir;
    context.dataDirs = roots.dataDirs;
    context.desktops = platform::DesktopEntry::currentDesktops();
    context.packageKit = PackageKitBus::system();
    return context;
}

void UninstallerContext::set(std::optional<UninstallerContext> context)
{
    const std::lock_guard<std::mutex> guard(lock());
    setContext() = std::move(context);
}
