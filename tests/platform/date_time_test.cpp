/*
 * Checks parsing and formatting of times as hh:mm:ss and dates as dd.mm.yyyy, plus the year-first
 * form for logs. Parsing accepts a one-digit hour, but not a leading blank or extra parts.
 */
#include "platform/date_time.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

TEST(DateTime, ParsesTheRegionalForms) {
    EXPECT_EQ(parseTime("17:00:00"), (TimeOfDay{17, 0, 0}));
    EXPECT_EQ(parseTime("9:05:07"), (TimeOfDay{9, 5, 7}));
    EXPECT_EQ(parseDate("01.01.2000"), (CivilDate{2000, 1, 1}));
    // 2024 is a leap year; the same day in 2023 is refused below.
    EXPECT_EQ(parseDate("29.02.2024"), (CivilDate{2024, 2, 29}));
    for (const char* bad : {"25:00:00", "", "abc", "12:60:00", "1:2:3:4", " 17:00:00"}) {
        EXPECT_FALSE(parseTime(bad)) << bad;
    }
    for (const char* bad : {"29.02.2023", "32.01.2000", "01.13.2000", "", "1.1", "aa.bb.cccc"}) {
        EXPECT_FALSE(parseDate(bad)) << bad;
    }
}

TEST(DateTime, FormatsWithLeadingZeros) {
    EXPECT_EQ(formatTime({7, 5, 3}), "07:05:03");
    EXPECT_EQ(formatDate({2024, 3, 5}), "05.03.2024");
    EXPECT_EQ(formatLogDate({2024, 3, 5}), "2024_03_05");
}

}  // namespace
}  // namespace ferrybox
