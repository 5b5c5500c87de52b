/*
 * Converts times to local calendar fields and takes the UTC offset from them.
 */
#include "platform/local_time.h"

namespace ferrybox {

std::tm LocalTime::of(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    return local;
}

// tm_gmtoff is in seconds east of UTC: 10800 gives 180, -12600 gives -210.
long LocalTime::utcOffsetMinutes(std::time_t when) { return of(when).tm_gmtoff / 60; }

}  // namespace ferrybox
