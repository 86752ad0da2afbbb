#pragma once
// Work handed to the main thread from any thread; the world runs it in its hand-over phase. In
// sim, a producer announces when its work falls due (Expect) and the frame whose clock reaches
// that time waits until it arrives, so runs stay deterministic whatever the threads do.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace fl {

class MainThread {
public:
    static void Post(std::function<void()> fn);
    static uint64_t Expect(double dueClock);
    static void Fulfil(uint64_t ticket, std::function<void()> fn);
    // Runs everything posted; first waits for every expected item due at or before `clock`.
    static void Drain(double clock);
    // How many callbacks Drain has handed over, ever: a recording notes the count per frame.
    static uint64_t HandedOver();
    // While set, each Drain hands over at most limit() of what it has ready and keeps the rest,
    // in order, for the next; a replay holds every callback to the frame it was recorded in.
    static void SetHandOverLimit(std::function<size_t()> limit);
    static bool IsMainThread();
    static void BindToThisThread();
    static void Reset();
};

}  // namespace fl
