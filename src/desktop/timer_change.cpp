/*
 * Compares a timer's state with the wanted setting.
 */
#include "desktop/timer_change.h"

namespace ferrybox {

TimerChange TimerChangeFor(bool active, int intervalMs, const TimerSetting& wanted) {
    if (!wanted.on) return active ? TimerChange::Stop : TimerChange::Keep;
    // Running at 60000 with 60000 wanted keeps; with 30000 wanted it restarts.
    if (active && intervalMs == wanted.intervalMs) return TimerChange::Keep;
    return TimerChange::Restart;
}

}  // namespace ferrybox
