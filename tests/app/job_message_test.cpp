// The lines a job process writes to the tray program.
#include "app/jobs/job_message.h"

#include <gtest/gtest.h>

#include <limits>

namespace ferrybox {
namespace {

TEST(JobMessages, EachComesBackWholeFromItsOneLine) {
    // The texts hold what could break a line made of tab-separated fields: tabs, line breaks,
    // backslashes and empty strings. The byte count goes up to the largest 64-bit value, which a
    // signed or floating-point conversion would spoil.
    const JobMessage messages[] = {
        FileStartedMessage{"FTP", 2, 3, "/export/E 2026 декабрь\t.txt"},
        BytesSentMessage{0, std::numeric_limits<std::uint64_t>::max()},
        CycleDoneMessage{
            {"10:15:00 Отправка файлов.\n10:15:00 Отправка завершена.", {}, {}, {}, {}, {}}},
        CycleDoneMessage{},
        CycleDoneMessage{{"10:15:00Директория /mnt/Выгрузка\t1 не существует!",
                          {},
                          {},
                          "Директория /mnt/Выгрузка\t1 не существует!",
                          {},
                          {}}},
        CycleDoneMessage{{"", {}, {}, {}, "Cannot copy /e/F1.txt: No space left\r\n", {}}},
        CycleDoneMessage{{"", {}, {}, {}, {}, "No space left\n--------\n10:15:00 Отправка"}},
        CycleDoneMessage{
            {"10:15:00 Не удачная попытка выгрузки на FTP.",
             ChannelPass{ChannelPass::Outcome::Delivered, "", true},
             ChannelPass{ChannelPass::Outcome::Failed, "530 Login\tincorrect.\r\n", false},
             "Новые файлы не берутся: не удается записать дату отправки (data.ini).", "", ""}},
        CycleFailedMessage{"The working folder C:\\new\\ does not exist"},
        UpdateDoneMessage{true},
        UpdateDoneMessage{false},
        UpdateFailedMessage{""},
        TestDoneMessage{true, "Все Ок!\r\n"},
        TestDoneMessage{false, "Все Ок!"},
        TestDoneMessage{true, "SFTP 127.0.0.1:22: ключ сервера не закреплен",
                        "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU"},
    };
    for (const auto& message : messages) {
        std::string line = JobMessages::encode(message);
        SCOPED_TRACE(line);
        // A message is one line, so a raw line break inside a text would cut it in two for the
        // reader.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        auto decoded = JobMessages::decode(line);
        ASSERT_TRUE(decoded);
        // Compared apart from the full equality, so that a message decoded as another kind shows
        // up as just that.
        EXPECT_EQ(decoded->index(), message.index());
        EXPECT_TRUE(*decoded == message);
    }
}

TEST(JobMessages, ALineNoJobProcessWritesIsNoMessage) {
    // A whole cycle line has eleven fields: the tag, the status text, three for each of the two
    // channels and three more texts. Two rows have eleven but hold a 3 as outcome or a 2 as flag;
    // others are one field short or one too long. The last row lacks the field after its text.
    for (const char* line :
         {"", "hello\tworld", "cycle", "cycle\t1", "cycle\tyes\tdone", "cycle\tdone\textra",
          "cycle\tdone\t0\t\t0\t3\t\t0\t\t\t", "cycle\tdone\t0\t\t2\t1\t\t0\t\t\t",
          "cycle\tdone\t0\t\t0\t1\t", "cycle\tdone\t0\t\t0\t1\t\t0\t\t",
          "cycle\tdone\t0\t\t0\t1\t\t0\t\t\t\textra", "file\tFTP\tone\t2\tname", "file\tFTP\t1\t2",
          "bytes\t-1\t5", "bytes\t1", "update\t2", "update-error", "test\t1", "test\t1\tВсе Ок!"}) {
        EXPECT_FALSE(JobMessages::decode(line)) << line;
    }
}

}  // namespace
}  // namespace ferrybox
