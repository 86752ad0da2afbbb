/*
 * Each co_await here records in the coroutine's RoutineState what it waits for (a deadline, a
 * routine id or a predicate) and the frame in which the wait began. Nothing here resumes a waiting
 * routine; the world does. The promise's state pointer must be set before a routine reaches a
 * wait.
 */
#include "platform/routine.h"

#include "platform/log.h"
#include "platform/time.h"
#include "platform/world.h"
#include "platform/world_internal.h"

namespace fl {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrowing gives access to the exception's type. It ends here, so the coroutine goes on
        // to its final suspend as after a normal return.
        throw;
    } catch (const std::exception& e) {
        Log::Errorf("a timed routine failed: {}", e.what());
    } catch (...) {
        Log::Error("a timed routine failed with an unknown exception");
    }
}

bool Routine::Awaiter::await_suspend(Handle parent) {
    RoutineState* ps = parent.promise().state;
    World& w = World::Current();
    RoutineHandle child = w.StartRoutine(ps ? ps->owner : nullptr, std::move(routine));
    // Returning false resumes the parent immediately, with no wait recorded.
    if (!child || !w.RoutineRunning(child.id)) return false;  // finished at once: carry on
    ps->wait = WaitKind::Routine;
    ps->waitingFor = child.id;
    ps->frame = Time::frameCount();
    return true;
}

bool RoutineHandle::Awaiter::await_ready() const noexcept { return !World::Current().RoutineRunning(id); }

bool RoutineHandle::Awaiter::await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Routine;
    s->waitingFor = id;
    s->frame = Time::frameCount();
    return true;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Seconds;
    // Waiting 0.5 s at game time 10.0 gives a deadline of 10.5.
    s->until = Time::timeAsDouble() + seconds;
    s->frame = Time::frameCount();
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Realtime;
    s->until = World::Current().clock() + seconds;
    s->frame = Time::frameCount();
}

void NextFrame::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Frame;
    s->frame = Time::frameCount();
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::EndOfFrame;
    s->frame = Time::frameCount();
}

// Reached only when await_ready found the predicate false; a condition that already holds costs no
// frame.
void WaitUntil::await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Until;
    s->predicate = predicate;
    s->frame = Time::frameCount();
}

}  // namespace fl
