#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferrybox {

struct CivilDate {
    int year = 2000;
    int month = 1;
    int day = 1;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// A time of day in whole seconds; the settings hold no finer times.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int secondsSinceMidnight() const { return hour * 3600 + minute * 60 + second; }
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

struct LocalDateTime {
    CivilDate date;
    TimeOfDay time;
    int millisecond = 0;
};

// The regional forms that data.ini uses: "17:00:00" and "01.01.2000".
std::string formatTime(const TimeOfDay& time);
std::optional<TimeOfDay> parseTime(std::string_view text);
std::string formatDate(const CivilDate& date);
std::optional<CivilDate> parseDate(std::string_view text);

// "HH:MM:SS" stamp of the send log and the tray hint.
std::string formatStamp(const TimeOfDay& time);
// "YYYY_MM_DD", the name of a day's send log without its extension.
std::string formatLogDate(const CivilDate& date);

}  // namespace ferrybox
