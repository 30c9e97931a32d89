// The disk utility behind the Disk Manager: lists disks and volumes as property lists and
// mounts, unmounts, ejects, renames, erases, verifies and repairs volumes with the system's
// tools, never one the running system uses. `diskutil` without arguments prints its usage.
#include "DiskUtilCommand.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    arguments.removeFirst();
    const diskutil::Console console{std::cout, std::cerr};
    return diskutil::DiskUtilCommand(diskutil::Host::system(application.applicationFilePath()), console).run(arguments);
}
