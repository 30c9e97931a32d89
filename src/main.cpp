#include "main/AppDelegate.h"
#include "main/MyNSApplication.h"
#include "main/SingleInstance.h"
#include "main/ViewMan.h"

int main(int argc, char **argv)
{
    MyNSApplication app(argc, argv);

    SingleInstance instance;
    if (instance.askRunningToToggle())
        return 0;

    AppDelegate delegate(ViewMan::returnViewMan());
    delegate.awakeFromNib();
    QObject::connect(&instance, &SingleInstance::toggleRequested, &delegate, &AppDelegate::applicationShouldHandleReopen);
    instance.listen();
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
