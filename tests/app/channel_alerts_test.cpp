/*
 * Feeds made-up pass results to ChannelAlerts and checks when a run of failures is reported, and
 * in what words. record() takes one pass and the alert count and returns the channels to be told
 * about now; alerting(), streak() and the two text methods then show the state it left. That state
 * carries over from call to call, so the order of the calls within a test is what is tested. The
 * last test takes the streaks through ChannelAlertFile and back, as over a restart.
 */
#include "app/channel_alerts.h"

#include <gtest/gtest.h>

#include "app/channel_alert_file.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

using enum ChannelPass::Outcome;
using enum AlertChannel;

// FTP is NotTried unless given, so a call with one argument moves only the Email streak. A reason
// is set just for a failed channel.
CycleResult pass(ChannelPass::Outcome email, ChannelPass::Outcome ftp = NotTried) {
    CycleResult result;
    result.email = {email, email == Failed ? "530 Login incorrect." : "", false};
    result.ftp = {ftp, ftp == Failed ? "Нет соединения" : "", false};
    return result;
}

TEST(ChannelAlerts, AStreakAlertsOnceAtItsCountAndADeliveryEndsIt) {
    ChannelAlerts alerts;
    EXPECT_TRUE(alerts.record(pass(Failed), 3).empty());
    EXPECT_TRUE(alerts.record(pass(NotTried), 3).empty());  // no news keeps the streak
    EXPECT_TRUE(alerts.record(pass(Failed), 3).empty());
    EXPECT_FALSE(alerts.alerting(Email, 3));
    EXPECT_EQ(alerts.record(pass(Failed), 3), std::vector{Email});
    EXPECT_TRUE(alerts.alerting(Email, 3));
    EXPECT_EQ(alerts.alertText(3), "Неудачных отправок на Email подряд: 3. 530 Login incorrect.");
    EXPECT_TRUE(alerts.record(pass(Failed), 3).empty());  // told once, not at every pass
    // Three failures up to the alert and one after it; the pass that was not tried neither added
    // to the count nor reset it.
    EXPECT_EQ(alerts.streak(Email).failures, 4);

    EXPECT_TRUE(alerts.record(pass(Delivered), 3).empty());
    EXPECT_FALSE(alerts.alerting(Email, 3));
    EXPECT_EQ(alerts.streak(Email), ChannelStreak{});
    EXPECT_EQ(alerts.alertText(3), "");
    // A new streak is told about again.
    alerts.record(pass(Failed), 1);
    EXPECT_TRUE(alerts.alerting(Email, 1));
}

TEST(ChannelAlerts, ZeroNeverAlertsAndChannelsCountApart) {
    ChannelAlerts alerts;
    // A count of 0 switches the alert off but not the counting: both streaks stand at 5
    // afterwards.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(alerts.record(pass(Failed, Failed), 0).empty());
    EXPECT_FALSE(alerts.alerting(Email, 0));
    EXPECT_EQ(alerts.alertText(0), "");
    // The count still runs: a setting raised from 0 shows the streak at the next failure.
    EXPECT_EQ(alerts.record(pass(Failed, Delivered), 2), std::vector{Email});
    EXPECT_EQ(alerts.streak(Ftp).failures, 0);
    EXPECT_EQ(alerts.record(pass(Delivered, Failed), 2), std::vector<AlertChannel>{});
    // FTP's second failure in a row, after its streak was reset by the delivery two passes before.
    // Email is not tried here and keeps its 0.
    EXPECT_EQ(alerts.record(pass(NotTried, Failed), 2), std::vector{Ftp});
    EXPECT_EQ(alerts.alertText(2), "Неудачных отправок на FTP подряд: 2. Нет соединения");
    // Email is at 1 and reported. FTP is at 3 and over the count too, but was already told about,
    // so it shows only in the text below.
    EXPECT_EQ(alerts.record(pass(Failed, Failed), 1), std::vector{Email});
    EXPECT_EQ(alerts.alertText(1),
              "Неудачных отправок на Email подряд: 1. 530 Login incorrect.\n"
              "Неудачных отправок на FTP подряд: 3. Нет соединения");
}

// A pass that ended before its channels were tried: the reason is set and both channel results
// keep their defaults.
CycleResult stopped(const char* reason) {
    CycleResult result;
    result.stopReason = reason;
    return result;
}

TEST(ChannelAlerts, APassThatCannotStartCountsAsAFailedPass) {
    ChannelAlerts alerts;
    const std::string missing = "Директория /home/user/export не существует!";
    EXPECT_TRUE(alerts.record(stopped(missing.c_str()), 2).empty());
    EXPECT_EQ(alerts.record(stopped(missing.c_str()), 2), std::vector{Pass});
    EXPECT_EQ(alerts.alertText(2), "Неудачных отправок подряд: 2. " + missing);
    EXPECT_TRUE(alerts.record(stopped(missing.c_str()), 2).empty());  // once per streak

    // A pass that ran ends the streak, whatever its channels did.
    EXPECT_EQ(alerts.record(pass(Failed), 1), std::vector{Email});
    EXPECT_FALSE(alerts.alerting(Pass, 1));
    EXPECT_EQ(alerts.streak(Pass), ChannelStreak{});
    // A stop leaves the channels' streaks alone and is named first: it stops both.
    EXPECT_EQ(alerts.record(stopped(missing.c_str()), 1), std::vector{Pass});
    EXPECT_EQ(alerts.alertText(1), "Неудачных отправок подряд: 1. " + missing +
                                       "\nНеудачных отправок на Email подряд: 1. "
                                       "530 Login incorrect.");
}

// Counts characters, not bytes: in UTF-8 each byte after a character's first has the form 10xxxxxx
// and is left out. "Нет" has 6 bytes and counts as 3.
std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

TEST(ChannelAlerts, TheNoticeSaysTheFilesAreKeptAndWhatToCheckWhateverTheReasonsLength) {
    ChannelAlerts alerts;
    alerts.record(stopped("Директория /x не существует!"), 1);
    EXPECT_EQ(alerts.noticeText({Pass}),
              "Неудачных отправок подряд: 1. Директория /x не существует!\n"
              "Файлы сохранены и уйдут при следующей удачной отправке. Проверьте каталог с "
              "файлами переводов и права на папку программы.");

    // Long replies from both servers: each channel stays named and the advice whole.
    CycleResult longReplies = pass(Failed, Failed);
    // Together 800 characters of reasons. Each has to be cut on its own, ending in "…", or the
    // first would push the second channel and the advice out of the notice.
    longReplies.email.reason = std::string(400, 'x');
    longReplies.ftp.reason = std::string(400, 'y');
    alerts.record(longReplies, 1);
    std::string notice = alerts.noticeText({Email, Ftp});
    EXPECT_TRUE(notice.starts_with("Неудачных отправок на Email подряд: 1. xxx")) << notice;
    EXPECT_NE(notice.find("…\nНеудачных отправок на FTP подряд: 1. yyy"), std::string::npos)
        << notice;
    EXPECT_TRUE(
        notice.ends_with("…\nФайлы сохранены и уйдут при следующей удачной отправке. "
                         "Проверьте настройки Email и FTP и связь (кнопка «Проверить»)."))
        << notice;
    EXPECT_LE(characters(notice), ChannelAlerts::kNoticeLength);
}

TEST(ChannelAlerts, StreaksOutliveARestartInTheSettingsFile) {
    test::TempDir dir;
    auto file = dir / "data.ini";
    test::writeFile(file, "[GENERAL]\r\nDir=C:\\export\r\n");
    ChannelAlertFile store(file);

    ChannelAlerts before;
    ChannelAlerts alerts;
    for (int i = 0; i < 3; ++i) alerts.record(pass(Failed), 3);
    ASSERT_TRUE(store.write(before, alerts));
    EXPECT_EQ(test::readFile(file),
              "[GENERAL]\r\nDir=C:\\export\r\n[ALERTS]\r\nEmailFailures=3\r\n"
              "EmailReason=530 Login incorrect.\r\n");

    // After the restart the alert stands, and it was told about before.
    ChannelAlerts restored;
    // The count of 3 is passed in as well, so a streak that has already reached it is taken as
    // told; the fourth failure below then reports nothing.
    restored.restore(store.read(Email), store.read(Ftp), 3);
    EXPECT_TRUE(restored.alerting(Email, 3));
    EXPECT_FALSE(restored.alerting(Ftp, 3));
    EXPECT_TRUE(restored.record(pass(Failed), 3).empty());

    // Nothing changed, nothing written: the file keeps its time and bytes.
    auto stamp = std::filesystem::last_write_time(file);
    // Moved back an hour so that a rewrite shows even where file times are coarse.
    std::filesystem::last_write_time(file, stamp - std::chrono::hours(1));
    // The two states are compared with each other, not with the file: restored counts 4 by now
    // while the file still says 3, and yet nothing is written.
    ASSERT_TRUE(store.write(restored, restored));
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp - std::chrono::hours(1));

    ChannelAlerts delivered = restored;
    delivered.record(pass(Delivered), 3);
    ASSERT_TRUE(store.write(restored, delivered));
    // An ended streak is written as 0 with an empty reason; its keys are not removed.
    EXPECT_EQ(test::readFile(file),
              "[GENERAL]\r\nDir=C:\\export\r\n[ALERTS]\r\nEmailFailures=0\r\nEmailReason=\r\n");
    EXPECT_EQ(store.read(Email), ChannelStreak{});

    // A hand-edited count that is no streak reads as none.
    test::writeFile(file, "[ALERTS]\r\nFTPFailures=-2\r\nFTPReason=x\r\n");
    // The reason is dropped together with the count, so no text remains without a streak.
    EXPECT_EQ(store.read(Ftp), ChannelStreak{});
}

}  // namespace
}  // namespace ferrybox
