/*
 * Compares both times as milliseconds since midnight, then looks at the last send.
 */
#include "app/reminder_due.h"

#include <cstdint>

namespace ferrybox {

bool ReminderDue(const LocalDateTime& now, const TimeOfDay& reminderTime, bool sentFlag,
                 const CivilDate& lastSendDate) {
    std::int64_t nowMs = std::int64_t{now.time.secondsSinceMidnight()} * 1000 + now.millisecond;
    std::int64_t reminderMs = std::int64_t{reminderTime.secondsSinceMidnight()} * 1000;
    // For a 17:00 reminder, 61200000 ms is still too early and 61200001 is late enough.
    if (nowMs <= reminderMs) return false;
    return !sentFlag || lastSendDate != now.date;
}

}  // namespace ferrybox
