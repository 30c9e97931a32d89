/*
 * Starts Pumicor. A second launch asks the running instance to toggle, then exits. Otherwise it
 * sets up the services, builds the view and listens for later toggle requests before running the
 * event loop.
 */
#include "app/AppDelegate.h"
#include "app/PageSwitcher.h"
#include "app/PumicorApplication.h"
#include "app/SingleInstance.h"
#include "platform/DesktopServices.h"
#include "platform/ModalRunner.h"
#include "platform/Services.h"

int main(int argc, char **argv)
{
    PumicorApplication app(argc, argv);

    SingleInstance instance;
    // When this reports true, the process ends with status 0 without building any window.
    if (instance.askRunningToToggle())
        return 0;

    platform::services().modal = std::make_shared<platform::QtModalRunner>();
    platform::addDesktopServices(platform::services());
    AppDelegate delegate(PageSwitcher::returnViewMan());
    delegate.buildView();
    QObject::connect(&instance, &SingleInstance::toggleRequested, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    instance.listen();
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
