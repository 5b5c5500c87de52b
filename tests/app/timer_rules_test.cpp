/*
 * Checks two rules by tables of cases: how the interval texts in the settings become timer
 * periods, and when a reminder falls due. The time, the flag and the last send date are passed in
 * as plain values, so no timer runs and no clock is read. A failed expectation prints the name of
 * its case.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/arm_timers.h"
#include "app/reminder_due.h"

namespace ferrybox {
namespace {

struct ArmCase {
    const char* name;
    std::string checkText;
    bool startWithSystem;
    std::string reminderText;
    TimerArming expected;
};

// Minutes become milliseconds: "15" gives 15 * 60000 = 900000. Without autostart the check timer
// is off yet keeps its period, while zero, negative and unreadable texts give {false, 0}. With a
// 32-bit int, 36000 minutes would be 2160000000 ms, above INT_MAX at 2147483647, so the period
// stops there.
TEST(ArmTimers, FollowsIntervalsAndStartWithSystem) {
    const ArmCase cases[] = {
        {"defaults, starting with the system", "15", true, "15", {{true, 900000}, {true, 900000}}},
        {"no autostart: check timer off", "15", false, "59", {{false, 900000}, {true, 3540000}}},
        {"zero minutes switch off", "0", true, "0", {{false, 0}, {false, 0}}},
        {"longest check interval", "720", true, "1", {{true, 43200000}, {true, 60000}}},
        {"negative from a hand-edited file", "-5", true, "-1", {{false, 0}, {false, 0}}},
        {"text that is no number", "abc", true, "", {{false, 0}, {false, 0}}},
        {"blanks or a fraction are no number", " 15", true, "1.5", {{false, 0}, {false, 0}}},
        {"too long for a timer is cut",
         "99999999",
         true,
         "36000",
         {{true, INT_MAX}, {true, INT_MAX}}},
    };
    for (const auto& c : cases) {
        LiveSettings settings;
        settings.checkIntervalText = c.checkText;
        settings.startWithSystem = c.startWithSystem;
        settings.reminderIntervalText = c.reminderText;
        TimerArming armed = ArmTimers(settings);
        EXPECT_EQ(armed.check, c.expected.check) << c.name;
        EXPECT_EQ(armed.reminder, c.expected.reminder) << c.name;
    }
}

struct ReminderCase {
    const char* name;
    LocalDateTime now;
    bool sentFlag;
    CivilDate lastSend;
    bool due;
};

// Time and record are judged separately: the moment must lie past the reminder time, and the
// record must not show a file sent today. A false flag cancels the record but not the time, so
// 09:00 stays silent even then.
TEST(ReminderDue, StrictlyAfterTheTimeOnDaysWithoutASentFile) {
    const CivilDate today{2024, 3, 5};
    const CivilDate yesterday{2024, 3, 4};
    const CivilDate noFile{2000, 1, 1};  // the defaults when data.ini or its keys are missing
    const TimeOfDay reminder{17, 0, 0};
    const ReminderCase cases[] = {
        {"exactly at the reminder time", {today, {17, 0, 0}, 0}, true, yesterday, false},
        {"one millisecond later", {today, {17, 0, 0}, 1}, true, yesterday, true},
        {"before the reminder time", {today, {16, 59, 59}, 999}, true, yesterday, false},
        {"just before midnight", {today, {23, 59, 59}, 999}, true, yesterday, true},
        {"a file was sent today", {today, {18, 0, 0}, 0}, true, today, false},
        {"IS false whatever the date", {today, {18, 0, 0}, 0}, false, today, true},
        {"IS false but before the time", {today, {9, 0, 0}, 0}, false, yesterday, false},
        {"no file: the defaults", {today, {17, 0, 1}, 0}, true, noFile, true},
        {"the next day after the time", {{2024, 3, 6}, {17, 30, 0}, 0}, true, today, true},
        {"the next day before the time", {{2024, 3, 6}, {8, 0, 0}, 0}, true, today, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReminderDue(c.now, reminder, c.sentFlag, c.lastSend), c.due) << c.name;
    }
}

TEST(ReminderDue, MidnightReminderComesAfterItsFirstMillisecond) {
    const CivilDate today{2024, 3, 5};
    // The flag is false, so the date of today does not count and the time alone decides.
    EXPECT_FALSE(ReminderDue({today, {0, 0, 0}, 0}, {0, 0, 0}, false, today));
    EXPECT_TRUE(ReminderDue({today, {0, 0, 0}, 1}, {0, 0, 0}, false, today));
}

}  // namespace
}  // namespace ferrybox
