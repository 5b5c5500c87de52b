/*
 * Reads the machine's clock once, splits that instant into local date, time of day and
 * milliseconds, and sleeps by blocking the calling thread.
 */
#include "platform/system_clock.h"

#include <ctime>
#include <thread>

#include "platform/local_time.h"

namespace ferrybox {

LocalDateTime SystemClock::now() const {
    auto current = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(current);
    std::tm local = LocalTime::of(seconds);
    auto sinceEpoch = current.time_since_epoch();
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch) % 1000;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return LocalDateTime{CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                         TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec},
                         static_cast<int>(millis.count())};
}

void SystemClock::sleepFor(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace ferrybox
