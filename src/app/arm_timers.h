#pragma once

#include "settings/live_settings.h"

namespace ferrybox {

// What one periodic timer should be: on or off, and its period.
struct TimerSetting {
    bool on = false;
    int intervalMs = 0;
    friend bool operator==(const TimerSetting&, const TimerSetting&) = default;
};

// The check timer (update check, then a send cycle) and the reminder timer.
struct TimerArming {
    TimerSetting check;
    TimerSetting reminder;
    friend bool operator==(const TimerArming&, const TimerArming&) = default;
};

// The check timer runs only when the program starts with the system and its interval is above
// 0 minutes; the reminder runs whenever its interval is above 0. An interval text that is no
// whole number, or a negative one (only a hand-edited data.ini holds such), leaves its timer
// off; a period longer than a timer can hold is cut to the longest one.
TimerArming ArmTimers(const LiveSettings& settings);

}  // namespace ferrybox
