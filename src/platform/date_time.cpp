/*
 * Converts times and dates to and from text. Both parsers share one path: parseFields splits at
 * the separator, parseField turns each piece into a number, and the parser then checks the field
 * count and limits, giving nothing for text it refuses. The formatters pad with zeros and check
 * nothing.
 */
#include "platform/date_time.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace ferrybox {
namespace {

std::optional<int> parseField(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12a" yields 12 without an error;
    // the end pointer is what shows the leftover.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The numbers between the separators of "17:00:00" or "01.01.2000"; nothing when one is no
// number of up to four digits or there are more than three.
std::optional<std::vector<int>> parseFields(std::string_view text, char separator) {
    std::vector<int> fields;
    for (;;) {
        auto end = text.find(separator);
        auto field = parseField(text.substr(0, end));
        // Tested before the push, so a fourth field fails. A trailing separator, as in "17:00:",
        // leaves an empty last piece, which parseField refuses.
        if (!field || fields.size() == 3) return std::nullopt;
        fields.push_back(*field);
        if (end == std::string_view::npos) return fields;
        text.remove_prefix(end + 1);
    }
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must already be 1 to 12, as it indexes the table; parseDate checks that first.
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

// The seconds may be left out: "17:00".
std::optional<TimeOfDay> parseTime(std::string_view text) {
    auto fields = parseFields(text, ':');
    if (!fields || fields->size() < 2) return std::nullopt;
    TimeOfDay time{(*fields)[0], (*fields)[1], fields->size() == 3 ? (*fields)[2] : 0};
    if (time.hour > 23 || time.minute > 59 || time.second > 59) return std::nullopt;
    return time;
}

std::string formatDate(const CivilDate& date) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
    return text;
}

std::optional<CivilDate> parseDate(std::string_view text) {
    auto fields = parseFields(text, '.');
    if (!fields || fields->size() != 3) return std::nullopt;
    // The text runs day, month, year and the struct the other way: "29.02.2000" becomes {2000, 2,
    // 29} and passes, while "29.02.1900" fails because that February has 28 days.
    CivilDate date{(*fields)[2], (*fields)[1], (*fields)[0]};
    if (date.month < 1 || date.month > 12 || date.year < 1) return std::nullopt;
    if (date.day < 1 || date.day > daysInMonth(date.year, date.month)) return std::nullopt;
    return date;
}

std::string formatStamp(const TimeOfDay& time) { return formatTime(time); }

std::string formatLogDate(const CivilDate& date) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d_%02d_%02d", date.year, date.month, date.day);
    return text;
}

}  // namespace ferrybox
