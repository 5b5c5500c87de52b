#pragma once

#include "app/arm_timers.h"

namespace ferrybox {

// What arming does to one periodic timer. Only Restart begins a new full period; Keep leaves a
// running timer's period untouched.
enum class TimerChange { Keep, Restart, Stop };

// The changes arming made to the check timer and the reminder timer.
struct TimerChanges {
    TimerChange check = TimerChange::Keep;
    TimerChange reminder = TimerChange::Keep;
    friend bool operator==(const TimerChanges&, const TimerChanges&) = default;
};

// A timer that already runs with the wanted period, or is off and stays off, is kept; one that
// should run and does not, or runs with another period, restarts; one that runs and should not
// stops.
TimerChange TimerChangeFor(bool active, int intervalMs, const TimerSetting& wanted);

}  // namespace ferrybox
