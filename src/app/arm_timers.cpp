/*
 * Turns the two interval texts into timer periods in milliseconds; a text that does not parse or
 * is not positive gives the default setting, off with period 0.
 */
#include "app/arm_timers.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace ferrybox {
namespace {

constexpr std::int64_t kMsPerMinute = 60000;

// The number must fill the whole text, so "15 " and "+15" are refused like "abc", and so is a
// value beyond 64 bits.
std::optional<std::int64_t> wholeMinutes(std::string_view text) {
    std::int64_t minutes = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, minutes);
    if (text.empty() || ec != std::errc{} || stop != end) return std::nullopt;
    return minutes;
}

TimerSetting timerFor(std::string_view minutesText, bool allowed) {
    auto minutes = wholeMinutes(minutesText);
    if (!minutes || *minutes <= 0) return TimerSetting{};
    constexpr std::int64_t kLongest = std::numeric_limits<int>::max();
    // The limit is compared before multiplying, so the product cannot overflow: with a 32-bit int,
    // 35791 minutes give 2147460000 ms and 35792 give the cap.
    std::int64_t interval = *minutes > kLongest / kMsPerMinute ? kLongest : *minutes * kMsPerMinute;
    return TimerSetting{allowed, static_cast<int>(interval)};
}

}  // namespace

TimerArming ArmTimers(const LiveSettings& settings) {
    return TimerArming{timerFor(settings.checkIntervalText, settings.startWithSystem),
                       timerFor(settings.reminderIntervalText, true)};
}

}  // namespace ferrybox
