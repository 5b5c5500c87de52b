#pragma once

#include "platform/date_time.h"

namespace ferrybox {

// Whether a reminder tick shows the balloon: only once the time of day (milliseconds included)
// is strictly past the reminder time, and only when no send cycle has found a file today
// (sentFlag false, as a hand-edited file may say, or the last send date is not today).
bool ReminderDue(const LocalDateTime& now, const TimeOfDay& reminderTime, bool sentFlag,
                 const CivilDate& lastSendDate);

}  // namespace ferrybox
