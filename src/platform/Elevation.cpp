#include "platform/Elevation.h"

#include <QProcess>
#include <unistd.h>

namespace platform {

void PkexecElevation::start(QProcess &process, const QString &program)
{
    process.start(QStringLiteral("pkexec"), {program});
}

bool PkexecElevation::isAdministrator() const
{
    return geteuid() == 0;
}

} // namespace platform
