#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <thread>

namespace platform {

Repeat &Repeat::operator=(Repeat &&other) noexcept
{
    if (this != &other) {
        stop();
        stop_ = std::exchange(other.stop_, {});
    }
    return *this;
}

void Repeat::stop()
{
    if (auto stop = std::exchange(stop_, {}))
        stop();
}

qint64 QtClock::now() const
{
    return QDeadlineTimer::current().deadline();
}

void QtClock::after(int ms, QObject *context, std::function<void()> task)
{
    QTimer::singleShot(ms, context ? context : QCoreApplication::instance(), std::move(task));
}

Repeat QtClock::every(int ms, QObject *context, std::function<void()> task)
{
    auto *timer = new QTimer(context ? context : QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, std::move(task));
    timer->start(ms);
    // The task may stop its own repeat: the timer goes once that call has returned.
    return Repeat([timer = QPointer<QTimer>(timer)] {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    });
}

void QtClock::sleep(int ms, const std::atomic<bool> &stop)
{
    // In short steps, so that a stop (the application quitting) is seen soon.
    constexpr qint64 step = 20;
    const qint64 end = now() + ms;
    for (qint64 left = ms; left > 0 && !stop.load(); left = end - now())
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, step)));
}

} // namespace platform
