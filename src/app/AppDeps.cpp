/*
 * Fills each hook with the program's own defaults: the delegate's tool and tray factories, the
 * application quit, and the shared platform services.
 */
#include "app/AppDeps.h"

#include "app/AppDelegate.h"
#include "platform/Services.h"
#include "tray/TrayHost.h"

#include <QCoreApplication>

AppDeps::AppDeps()
    : tools(&AppDelegate::createViewWith),
      trayHost(&AppDelegate::systemTray),
      quit(&QCoreApplication::quit),
      clock(platform::services().clock),
      workspace(platform::services().workspace)
{
}
