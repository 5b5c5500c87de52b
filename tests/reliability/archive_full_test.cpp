// The archive on a full file system, met by the real executable: a delivered file is neither
// lost nor sent again. It waits in its queue until a pass finds room in Sents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "ftp_sink.h"
#include "program_folder_run.h"
#include "settings/password_codec.h"
#include "support/small_file_system.h"

namespace ferrybox {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class ArchiveFull : public ::testing::Test {
protected:
    // One pass to its end; its exit status.
    int pass() {
        program.start();
        auto status = program.waitUntil(std::chrono::steady_clock::now() + 120s);
        // A pass still running after two minutes is killed and reported as -1, so a hang fails the
        // callers' check for 0 instead of blocking the test.
        if (!status) program.kill();
        return status.value_or(-1);
    }

    std::vector<std::string> sendLog() const { return program.sendLog(); }

    void TearDown() override {
        if (!HasFailure()) return;
        std::cout << "--- program output\n" << program.errors() << "--- send log\n";
        for (const auto& line : sendLog()) std::cout << line << "\n";
    }

    test::ProgramFolderRun program;
};

TEST_F(ArchiveFull, ADeliveredFileWaitsInItsQueueAndIsArchivedLaterWithoutASecondUpload) {
    // The sizes carry the test: Sents holds 64 KiB at first, the file has 256 KiB and can never
    // fit, and the later resize to 1 MiB leaves ample room.
    test::SmallFileSystem sents(program.queue("Sents"), 64 << 10);
    if (!sents.mounted()) {
        GTEST_SKIP() << "a small tmpfs cannot be mounted on Sents (" << sents.error()
                     << "); the full-archive case needs root";
    }
    test::FtpSink server;
    test::writeFile(program.programDir() / "data.ini",
                    "[GENERAL]\r\nDir=" + program.exportDir().string() +
                        "\r\nTipUpload=1\r\nSettleSeconds=0\r\n[FTP]\r\nServer=" +
                        server.address() + "\r\nLogin=" + test::FtpSink::kUser +
                        "\r\nPASSWORD=" + PasswordCodec().encode(test::FtpSink::kPassword) +
                        "\r\nRemoutDir=/\r\nPassMode=1\r\n");
    std::string content(256 << 10, 'r');
    test::writeFile(program.exportDir() / "F1.dbf", content);
    // The delivered file is expected under this marked name in the queue it was sent from, which
    // sets it apart from a file still to be uploaded.
    auto waiting = program.queue("ForFTP") / ".ferrybox-delivered-F1.dbf";

    // The first round uploads the file and fails to archive it. The second meets the waiting copy
    // with Sents still full, and must neither send it again, so the count stays at 1, nor damage
    // it.
    for (int full = 1; full <= 2; ++full) {
        SCOPED_TRACE(full);
        EXPECT_EQ(pass(), 0) << program.errors();
        EXPECT_EQ(server.storCount("F1.dbf"), 1);
        EXPECT_EQ(test::readFile(waiting), content);
        // A copy that ran out of room must not leave a partial file under the archived name.
        EXPECT_FALSE(std::filesystem::exists(program.queue("Sents") / "F1.dbf"));
    }
    EXPECT_THAT(sendLog(), Contains(HasSubstr("Файл F1.dbf отправлен, но не перемещен в ")));
    EXPECT_THAT(sendLog(), Contains(HasSubstr("No space left on device")));

    // Growing the mounted file system keeps the queue as the two full passes left it, so the next
    // pass has just the archiving to finish.
    ASSERT_TRUE(sents.resize(1 << 20));
    EXPECT_EQ(pass(), 0) << program.errors();
    // The count covers all three passes, so 1 means that the late archiving needed no new upload.
    EXPECT_EQ(server.storCount("F1.dbf"), 1);
    EXPECT_EQ(test::readFile(program.queue("Sents") / "F1.dbf"), content);
    // The marked copy must be gone as well, or a later pass would find it again.
    EXPECT_TRUE(std::filesystem::is_empty(program.queue("ForFTP")));
    EXPECT_THAT(sendLog(), Contains(HasSubstr("Файл F1.dbf, отправленный ранее, перемещен в ")));
    // Running out of room has its own message, matched above, and must not appear as this general
    // failure to move.
    EXPECT_THAT(sendLog(), Not(Contains(HasSubstr("Не удалось переместить файл"))));
}

}  // namespace
}  // namespace ferrybox
