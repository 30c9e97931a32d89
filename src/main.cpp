#include "main/AppDelegate.h"
#include "main/MyNSApplication.h"
#include "main/SingleInstance.h"
#include "main/ViewMan.h"
#include "platform/ModalRunner.h"
#include "platform/Services.h"

int main(int argc, char **argv)
{
    MyNSApplication app(argc, argv);

    SingleInstance instance;
    if (instance.askRunningToToggle())
        return 0;

    platform::services().modal = std::make_shared<platform::QtModalRunner>();
    AppDelegate delegate(ViewMan::returnViewMan());
    delegate.awakeFromNib();
    QObject::connect(&instance, &SingleInstance::toggleRequested, &delegate, &AppDelegate::applicationShouldHandleReopen);
    instance.listen();
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
