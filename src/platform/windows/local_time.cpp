#include "platform/local_time.h"

#include <time.h>

namespace ferrybox {

std::tm LocalTime::of(std::time_t when) {
    std::tm local{};
    ::localtime_s(&local, &when);
    return local;
}

// The local fields read back as if they were UTC differ from the moment by the offset.
long LocalTime::utcOffsetMinutes(std::time_t when) {
    std::tm local = of(when);
    std::time_t asUtc = ::_mkgmtime(&local);
    return static_cast<long>(asUtc - when) / 60;
}

}  // namespace ferrybox
