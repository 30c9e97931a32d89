/*
 * Keeps every unfinished Run in one process-wide registry guarded by a single mutex. The
 * constructor adds a run; finish removes it and wakes the condition variable that waitFinished and
 * waitAll wait on. finishing wraps a body so that the run finishes when the body returns or
 * throws. The first Run constructed ties quitAll to aboutToQuit, provided an application object
 * exists at that moment.
 */
#include "platform/Run.h"

#include "platform/Dispatch.h"

#include <QCoreApplication>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Run *> unfinished;
};

Registry &registry()
{
    static Registry *instance = new Registry; // never destroyed: workers may outlive exit
    return *instance;
}

void watchQuit()
{
    static std::once_flag once;
    // If no QCoreApplication exists at the first call, the connection is never made later, since
    // the once flag is already spent.
    std::call_once(once, [] {
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { Run::quitAll(); });
    });
}

} // namespace

Run::Run(uint64_t generation) : generation_(generation)
{
    watchQuit();
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.unfinished.push_back(this);
}

Run::~Run()
{
    finish();
}

void Run::stop()
{
    // exchange lets only the first caller see false, so onStop_ runs at most once. stopAll calls
    // this while holding the registry lock, so onStop_ must not call finish, isFinished or the
    // static waits.
    if (!stop_.exchange(true) && onStop_)
        onStop_();
}

void Run::finish()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    // finish is reached from the body's wrapper and again from the destructor; the flag makes the
    // second call do nothing.
    if (finished_)
        return;
    finished_ = true;
    std::erase(r.unfinished, this);
    r.changed.notify_all();
}

bool Run::isFinished() const
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return finished_;
}

bool Run::waitFinished(std::chrono::milliseconds bound) const
{
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    return r.changed.wait_for(lock, bound, [this] { return finished_; });
}

std::function<void()> Run::finishing(std::shared_ptr<Run> run, Body body)
{
    return [run = std::move(run), body = std::move(body)] {
        struct Finish {
            Run &run;
            // Runs as a destructor, so the run finishes even when body throws.
            ~Finish() { run.finish(); }
        } finish{*run};
        body(*run);
    };
}

void Run::global(std::shared_ptr<Run> run, Body body)
{
    Dispatch::global(finishing(std::move(run), std::move(body)));
}

void Run::thread(std::shared_ptr<Run> run, Body body)
{
    Dispatch::thread(finishing(std::move(run), std::move(body)));
}

void Run::stopAll()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    for (Run *run : r.unfinished)
        run->stop();
}

bool Run::waitAll(std::chrono::milliseconds bound)
{
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    return r.changed.wait_for(lock, bound, [&r] { return r.unfinished.empty(); });
}

bool Run::quitAll(std::chrono::milliseconds bound)
{
    Dispatch::beginQuit();
    stopAll();
    return waitAll(bound);
}

std::shared_ptr<Run> RunSlot::start()
{
    stop();
    // The previous run is stopped before it is replaced. generation_ is pre-incremented, so the
    // first run gets 1.
    current_ = std::make_shared<Run>(++generation_);
    return current_;
}

void RunSlot::stop()
{
    if (current_)
        current_->stop();
}

} // namespace platform
