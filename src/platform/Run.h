#pragma once

#include "platform/Dispatch.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// One scan, search or deletion. It is made on the main thread before its worker starts, so a
// stop asked for at once is never lost, and it carries the generation that tells its results
// from those of a later run. Every run that is not finished is known to the application:
// when it quits, each is told to stop and is waited for, with a bound.
class Run {
public:
    using Body = std::function<void(Run &run)>;

    explicit Run(uint64_t generation = 0);
    ~Run();
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    uint64_t generation() const { return generation_; }
    // Asks the run to stop; its worker sees it at its next check.
    void stop();
    // Also called on the first stop, for an engine that has a stop of its own. Set before
    // the worker starts, on the thread that stops the run.
    void setOnStop(std::function<void()> onStop) { onStop_ = std::move(onStop); }
    bool isStopped() const { return stop_.load(); }
    // For engines that look at a flag of their own kind.
    const std::atomic<bool> &stopFlag() const { return stop_; }

    // Runs the body on the global queue or on a thread of its own; the run is finished when
    // the body returns.
    static void global(std::shared_ptr<Run> run, Body body);
    static void thread(std::shared_ptr<Run> run, Body body);

    bool isFinished() const;
    // true once finished; false when the bound passed first.
    bool waitFinished(std::chrono::milliseconds bound) const;

    // Tells every unfinished run to stop.
    static void stopAll();
    // Waits until every run is finished; false when the bound passed first.
    static bool waitAll(std::chrono::milliseconds bound);
    // What the application does as it quits: no hand-over waits any more, every run stops
    // and is waited for up to `bound`.
    static bool quitAll(std::chrono::milliseconds bound = std::chrono::seconds(5));

private:
    void finish();
    static std::function<void()> finishing(std::shared_ptr<Run> run, Body body);

    const uint64_t generation_;
    std::atomic<bool> stop_{false};
    std::function<void()> onStop_;
    bool finished_ = false; // guarded by the registry's lock
};

// The runs of one kind that a controller starts: each start stops the run before it.
class RunSlot {
public:
    // A new run with the next generation; the one before is told to stop.
    std::shared_ptr<Run> start();
    // Stops the current run, if any.
    void stop();
    // Whether `run` is the latest one started here (its results are still wanted).
    bool isCurrent(const Run &run) const { return current_ && current_.get() == &run; }
    bool isCurrent(uint64_t generation) const { return current_ && current_->generation() == generation; }
    const std::shared_ptr<Run> &current() const { return current_; }

    // Called on `run`'s worker with its result: `take` runs on the main thread while `owner`,
    // which holds this slot, lives and `run` is still the slot's latest run and not stopped.
    // A stopped or superseded run's result is dropped there. `owner` is a guard made on the
    // main thread when the run started.
    template <typename T> void deliver(const Run &run, QPointer<T> owner, Dispatch::Task take) const
    {
        handBack(run, std::move(owner), std::move(take), WhenStopped::Drop);
    }
    // The same, but a stopped run's result is still taken: a run the user stopped shows what
    // it found up to then. Only a superseded run's result is dropped.
    template <typename T> void deliverEvenIfStopped(const Run &run, QPointer<T> owner, Dispatch::Task take) const
    {
        handBack(run, std::move(owner), std::move(take), WhenStopped::Take);
    }
    // For a step the worker must see done before it goes on (the view losing what was just
    // removed): `take` runs on the main thread while `owner` lives and `run` is still the
    // slot's latest run, stopped or not, and the worker waits for it. Returns whether `take`
    // ran; false also once the application is quitting, since the main loop will not run it.
    template <typename T> bool deliverAndWait(const Run &run, QPointer<T> owner, const Dispatch::Task &take) const
    {
        bool taken = false;
        Dispatch::mainSync([&] {
            if (owner && isCurrent(run.generation())) {
                take();
                taken = true;
            }
        });
        return taken;
    }

private:
    enum class WhenStopped { Drop, Take };

    template <typename T>
    void handBack(const Run &run, QPointer<T> owner, Dispatch::Task take, WhenStopped whenStopped) const
    {
        Dispatch::mainAsync(
            [this, generation = run.generation(), take = std::move(take), whenStopped] {
                if (isCurrent(generation) && (whenStopped == WhenStopped::Take || !current_->isStopped()))
                    take();
            },
            std::move(owner));
    }

    std::shared_ptr<Run> current_;
    uint64_t generation_ = 0;
};

} // namespace platform
