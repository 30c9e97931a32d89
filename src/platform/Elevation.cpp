#include "platform/Elevation.h"

#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace platform {

void PkexecElevation::start(QProcess &process, const QString &program)
{
    // pkexec finds our polkit action by the program's real path, so no "..", no link.
    const QString real = QFileInfo(program).canonicalFilePath();
    process.start(QStringLiteral("pkexec"), {real.isEmpty() ? program : real});
}

bool PkexecElevation::isAdministrator() const
{
    return geteuid() == 0;
}

} // namespace platform
