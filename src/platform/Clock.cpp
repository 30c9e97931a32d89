#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace platform {

qint64 QtClock::now() const
{
    return QDeadlineTimer::current().deadline();
}

void QtClock::after(int ms, QObject *context, std::function<void()> task)
{
    QTimer::singleShot(ms, context ? context : QCoreApplication::instance(), std::move(task));
}

} // namespace platform
