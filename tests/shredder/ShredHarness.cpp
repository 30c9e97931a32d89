#include "ShredHarness.h"

#include "platform/Bundle.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

bool waitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

FakeEraseTool::FakeEraseTool()
{
    QDir().mkpath(dir_.path() + "/tools");
    QFile script(dir_.path() + "/tools/srm");
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\n"
                 "printf '%s\\n' \"$*\" >> \"$FAKE_SRM_LOG\"\n"
                 "if [ -n \"$FAKE_SRM_SLEEP\" ]; then trap 'exit 143' TERM; sleep \"$FAKE_SRM_SLEEP\" & wait $!; fi\n"
                 "for last; do :; done\n"
                 "if [ \"$last\" = - ]; then last=$(tr -d '\\000'); printf '%s\\n' \"$last\" >> \"$FAKE_SRM_LOG\"; fi\n"
                 "[ \"$FAKE_SRM_REMOVE\" = 1 ] && rm -f -- \"$last\"\n"
                 "exit \"$FAKE_SRM_EXIT\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("FAKE_SRM_LOG", QFile::encodeName(dir_.path() + "/log"));
    qunsetenv("FAKE_SRM_SLEEP");
    removes(true);
    exitsWith(0);
    previous_ = platform::services().bundle;
    platform::services().bundle =
        std::make_shared<FixedBundle>(platform::Bundle::resourcesDir(), dir_.path() + "/tools");
}

FakeEraseTool::~FakeEraseTool()
{
    platform::services().bundle = previous_;
    for (const char *name : {"FAKE_SRM_LOG", "FAKE_SRM_SLEEP", "FAKE_SRM_REMOVE", "FAKE_SRM_EXIT"})
        qunsetenv(name);
}

QStringList FakeEraseTool::runs() const
{
    QFile log(dir_.path() + "/log");
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool exists(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
