#include "platform/date_time.h"

#include <charconv>
#include <cstdio>

namespace ferrybox {
namespace {

std::optional<int> parseField(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string formatTime(const TimeOfDay& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

std::optional<TimeOfDay> parseTime(std::string_view text) {
    auto firstColon = text.find(':');
    if (firstColon == std::string_view::npos) return std::nullopt;
    auto secondColon = text.find(':', firstColon + 1);
    auto hour = parseField(text.substr(0, firstColon));
    auto minute = parseField(text.substr(firstColon + 1, secondColon == std::string_view::npos
                                                             ? std::string_view::npos
                                                             : secondColon - firstColon - 1));
    std::optional<int> second = 0;
    if (secondColon != std::string_view::npos) second = parseField(text.substr(secondColon + 1));
    if (!hour || !minute || !second) return std::nullopt;
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return TimeOfDay{*hour, *minute, *second};
}

std::string formatDate(const CivilDate& date) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
    return text;
}

std::optional<CivilDate> parseDate(std::string_view text) {
    auto firstDot = text.find('.');
    if (firstDot == std::string_view::npos) return std::nullopt;
    auto secondDot = text.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos) return std::nullopt;
    auto day = parseField(text.substr(0, firstDot));
    auto month = parseField(text.substr(firstDot + 1, secondDot - firstDot - 1));
    auto year = parseField(text.substr(secondDot + 1));
    if (!day || !month || !year) return std::nullopt;
    if (*month < 1 || *month > 12 || *year < 1) return std::nullopt;
    if (*day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
    return CivilDate{*year, *month, *day};
}

std::string formatStamp(const TimeOfDay& time) { return formatTime(time); }

std::string formatLogDate(const CivilDate& date) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d_%02d_%02d", date.year, date.month, date.day);
    return text;
}

}  // namespace ferrybox
