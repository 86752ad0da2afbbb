#pragma once
// The service thread of the simulated SDKs. Work is scheduled on the engine's clock (the
// unscaled one, which keeps running while the app is paused) and runs on one worker thread,
// in (due time, scheduling order). The frame whose clock reaches a job's due time waits for it
// (MainThread::Expect / Fulfil), so callbacks land in the same frame on every run.
//
// The worker only starts jobs that are due by the clock the main thread last published; the
// world publishes it first thing in its input phase (its services-clock slot), before it drains
// the hand-over queue. Work the main
// thread schedules after that (a button pressed in the input phase) waits for the next frame's
// batch, and this frame's hand-over does not wait for it. So:
//   - call AttachToWorld(world) once per world (ConfigureServices does it for the current one;
//     again is harmless);
//   - while the app is paused no frame runs: call PumpPaused(world) after each
//     AdvanceClockWhilePaused, or ad cards never close.
#include <cstdint>
#include <functional>

namespace fl {
class World;
}

namespace fl::sim {

class Scheduler {
public:
    static Scheduler& Instance();

    // Runs `onWorker` on the service thread once the clock reaches Now() + delaySeconds, then
    // `onMain` (if any) on the main thread in that frame's hand-over phase, ahead of whatever
    // the worker posted in the same batch.
    void Schedule(double delaySeconds, std::function<void()> onWorker, std::function<void()> onMain = {});
    // The clock a delay counts from: the current world's clock on the main thread, the running
    // job's due time on the service thread.
    double Now() const;
    void PublishClock(double clock);
    // Drops every job not yet run (their frames no longer wait) and forgets the published clock.
    void CancelAll();
    bool OnServiceThread() const;

    ~Scheduler();

private:
    Scheduler() = default;
    struct Impl;
    Impl* impl();
    const Impl* impl() const;
    mutable Impl* impl_ = nullptr;
};

void AttachToWorld(World& world);
void PumpPaused(World& world);

}  // namespace fl::sim
