#pragma once
// Timed routines: C++20 coroutines owned by a behaviour.
//
//   Routine Blink() { for (int i = 0; i < 3; ++i) { SetRed(); co_await WaitForSeconds(0.1f); } }
//   StartCoroutine(Blink());
//
// StartCoroutine runs the body at once up to its first wait. The world resumes waiting routines
// in its routine phase (after Update) or, for WaitForEndOfFrame, after rendering. A routine
// ends when its behaviour's object is hidden or destroyed, or when it is stopped; a stopped
// routine is never resumed again, so it never touches a dead object.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace fl {

struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    struct Awaiter;
    // Awaiting a routine runs it as a child with the same owner; the awaiter resumes as soon as
    // the child finishes.
    Awaiter operator co_await() &&;

private:
    Handle h_;
};

struct Routine::Awaiter {
    Routine routine;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
};
inline Routine::Awaiter Routine::operator co_await() && { return Awaiter{std::move(*this)}; }

// What StartCoroutine returns: an id to stop the routine or to wait for it.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;

    struct Awaiter {
        uint64_t id;
        bool await_ready() const noexcept;
        bool await_suspend(Routine::Handle h);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{id}; }
};

enum class WaitKind { None, Seconds, Realtime, Frame, EndOfFrame, Routine, Until };

// Resumes in the routine phase of the first later frame whose game time has reached
// (game time at the wait) + seconds. Waits never resume in the frame they started.
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Same on the unscaled clock, which ignores timeScale.
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes after rendering of this frame (or of the next one when already past that point).
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the first routine phase in which the predicate holds (checked every frame).
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace fl
