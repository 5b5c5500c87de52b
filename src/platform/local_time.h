#pragma once

#include <ctime>

namespace ferrybox {

// The machine's local time of a moment, by its time zone rules.
class LocalTime {
public:
    static std::tm of(std::time_t when);
    // How far local time is ahead of UTC at that moment, in minutes (negative west of UTC).
    static long utcOffsetMinutes(std::time_t when);
};

}  // namespace ferrybox
