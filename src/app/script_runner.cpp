/*
 * Plays a script's timed steps against the world. FireDue moves a cursor forward through the list,
 * so a step fires at most once, and Fire turns each due step into input, a pause, a snapshot or a
 * clock change. A failed click latches failed_, which holds back all later steps, while a drag
 * that cannot start is only logged.
 */
#include "app/script_runner.h"

#include "app/sim_dump.h"

#include <optional>

#include <fmt/format.h>

#include "platform/device_clock.h"
#include "platform/input_actions.h"
#include "platform/log.h"
#include "platform/text_escape.h"
#include "platform/touch_translate.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fl::app {

// The world and the step list are held by reference, so both must outlive the runner.
StepRunner::StepRunner(World& world, const std::vector<SimStep>& steps, std::string logPrefix)
    : world_(world), steps_(steps), prefix_(std::move(logPrefix)) {}

void StepRunner::FireDue() {
    // Steps fire in list order, so one not yet due holds back those behind it. The 1e-9 absorbs
    // rounding: a clock at 1.9999999995 still fires a step at 2.0.
    const double clock = world_.clock();
    while (next_ < steps_.size() && steps_[next_].at <= clock + 1e-9 && !failed_) Fire(steps_[next_++]);
}

void StepRunner::Fire(const SimStep& s) {
    switch (s.kind) {
        case SimStep::Kind::Drag: {
            std::string error;
            if (!StartScriptedDrag(world_, s.drag, s.over, s.from, &error))
                Log::Errorf("{}: {}: {}", prefix_, s.Describe(), error);
            break;
        }
        case SimStep::Kind::Back: InputDevices::SetBack(s.flag); break;
        case SimStep::Kind::Click: {
            UiClickResult r = UiDriver::Click(world_, s.path);
            if (r == UiClickResult::NotFound || r == UiClickResult::NotAControl) {
                failed_ = true;
                failure_ = fmt::format("{}: click {}: {}", s.Describe(), QuoteText(s.path), ToString(r));
                Log::Error(prefix_ + ": " + failure_);
            }
            break;
        }
        case SimStep::Kind::Pause: world_.SetApplicationPaused(s.flag); break;
        case SimStep::Kind::Snapshot: RecordSnapshot(s.path); break;
        // Without clockSet, clockHours must hold a value; 1.5 hours moves the clock by 5400
        // seconds.
        case SimStep::Kind::Clock:
            // As on a phone whose owner changes the date: only code that reads the clock sees it.
            if (s.clockSet)
                DeviceClock::Set(*s.clockSet);
            else
                DeviceClock::Move(TimeSpan::FromSeconds(*s.clockHours * 3600.0));
            Log::Infof("{}: {}: device clock now {}", prefix_, s.Describe(), FormatIso8601(DeviceClock::Now()));
            break;
    }
}

}  // namespace fl::app
