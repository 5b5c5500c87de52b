// Servers that never finish what they are saying, met by the real executable in its one-shot
// pass: the pass ends by itself within the channel's documented limit (a generous margin on a
// loaded machine), says why in the send log and keeps the queue; the next pass against a sound
// server delivers every file exactly once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "ftp_sink.h"
#include "mail_attachments.h"
#include "program_folder_run.h"
#include "settings/password_codec.h"
#include "smtp_sink.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;

// What a loaded machine may add to a limit: starting the program and the server, a slow pass.
constexpr auto kMargin = 60s;

struct HostileCase {
    friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }
    std::string name;
    std::vector<std::string> serverOptions;
    std::chrono::seconds limit;  // the documented bound the pass must end within
    std::string logText;         // empty: the server took the files all the same
};

class HostileServer : public ::testing::TestWithParam<HostileCase> {
protected:
    void writeFtpSettings(const std::string& address) const {
        test::writeFile(program.programDir() / "data.ini",
                        "[GENERAL]\r\nDir=" + program.exportDir().string() +
                            "\r\nTipUpload=1\r\nSettleSeconds=0\r\n[FTP]\r\nServer=" + address +
                            "\r\nLogin=" + test::FtpSink::kUser +
                            "\r\nPASSWORD=" + PasswordCodec().encode(test::FtpSink::kPassword) +
                            "\r\nRemoutDir=/\r\nPassMode=1\r\n");
    }

    void writeSmtpSettings(const std::string& address) const {
        test::writeFile(
            program.programDir() / "data.ini",
            "[GENERAL]\r\nDir=" + program.exportDir().string() +
                "\r\nTipUpload=0\r\nSettleSeconds=0\r\n[SMTP]\r\nSERVER=" + address +
                "\r\nTO=office@example.test\r\nFROM=branch@example.test\r\nLOGIN=\r\nSSL=0\r\n");
    }

    void exportTwoFiles() const {
        test::writeFile(program.exportDir() / "F1.txt", "first\r\n");
        test::writeFile(program.exportDir() / "Z2.txt", "second\r\n");
    }

    void expectQueued(const char* queue) {
        EXPECT_EQ(test::readFile(program.queue(queue) / "F1.txt"), "first\r\n");
        EXPECT_EQ(test::readFile(program.queue(queue) / "Z2.txt"), "second\r\n");
    }

    void expectArchived(const char* queue) {
        for (const auto* name : {"F1.txt", "Z2.txt"})
            EXPECT_TRUE(std::filesystem::exists(program.queue("Sents") / name)) << name;
        EXPECT_TRUE(std::filesystem::is_empty(program.queue(queue)));
    }

    std::vector<std::string> sendLog() const { return program.sendLog(); }

    // One pass; false when it was still running at the deadline.
    bool passEndsWithin(std::chrono::seconds limit) {
        program.start();
        auto status = program.waitUntil(std::chrono::steady_clock::now() + limit + kMargin);
        if (!status) program.kill();
        return status.has_value();
    }

    void TearDown() override {
        if (!HasFailure()) return;
        std::cout << "--- program output\n" << program.errors() << "--- send log\n";
        for (const auto& line : sendLog()) std::cout << line << "\n";
    }

    test::ProgramFolderRun program;
    test::TempDir serverDir;
};

using HostileFtpServer = HostileServer;

TEST_P(HostileFtpServer, ThePassEndsWithinTheLimitKeepsTheQueueAndTheNextDeliversOnce) {
    const auto& hostile = GetParam();
    exportTwoFiles();
    {
        test::ServerProcess server("hostile_ftp_server.py", hostile.serverOptions,
                                   serverDir.path());
        writeFtpSettings("127.0.0.1:" + std::to_string(server.port()));
        ASSERT_TRUE(passEndsWithin(hostile.limit)) << "the pass did not end";
    }
    EXPECT_THAT(sendLog(), Contains(HasSubstr(hostile.logText)));
    expectQueued("ForFTP");

    test::FtpSink sound;
    writeFtpSettings(sound.address());
    ASSERT_TRUE(passEndsWithin(60s));
    for (const auto* name : {"F1.txt", "Z2.txt"}) EXPECT_EQ(sound.storCount(name), 1) << name;
    expectArchived("ForFTP");
}

// The connect limit (15 s) bounds the login; after it each reply has 60 s in all.
const std::vector<HostileCase> kFtpCases{
    {"EndlessMultiLineReply", {"--fault", "endless"}, 15s, "TYPE I: ответ сервера длиннее 64 КБ"},
    {"EndlessPreliminaryReplies",
     {"--fault", "preliminary", "--pause", "0.5"},
     15s,
     "TYPE I: сервер без конца присылает предварительные ответы"},
    {"ReplyDrippingAByteEveryTwoSeconds",
     {"--fault", "drip", "--pause", "2"},
     75s,
     "TYPE I: сервер не ответил за 60 с"},
    // A 226 for a file the server stored cut short is caught by SIZE; nothing is archived.
    {"Answers226BeforeAllDataArrived",
     {"--fault", "early-226"},
     15s,
     "SIZE F1.txt: сервер ответил 226, но хранит 4 байт из 7 отправленных"},
};

INSTANTIATE_TEST_SUITE_P(Ftp, HostileFtpServer, ::testing::ValuesIn(kFtpCases),
                         [](const auto& row) { return row.param.name; });

using HostileSmtpServer = HostileServer;

TEST_P(HostileSmtpServer, ThePassEndsWithinTheLimitAndTheMessageGoesOnce) {
    const auto& hostile = GetParam();
    exportTwoFiles();
    std::size_t delivered = 0;
    {
        test::SmtpSink server(hostile.serverOptions);
        writeSmtpSettings(server.address());
        ASSERT_TRUE(passEndsWithin(hostile.limit)) << "the pass did not end";
        delivered = test::readMailAttachments(server.mailFolder()).size();
    }
    if (hostile.logText.empty()) {
        EXPECT_EQ(delivered, 2u);
        expectArchived("ForEmail");
        return;
    }
    EXPECT_THAT(sendLog(), Contains(HasSubstr(hostile.logText)));
    expectQueued("ForEmail");

    test::SmtpSink sound;
    writeSmtpSettings(sound.address());
    ASSERT_TRUE(passEndsWithin(60s));
    EXPECT_EQ(test::readMailAttachments(sound.mailFolder()).size(), 2u);
    expectArchived("ForEmail");
}

// A silent server costs 120 s in all, however the wait splits between the reply to the message
// and the closing QUIT; a server silent only after QUIT has the message and costs 10 s.
const std::vector<HostileCase> kSmtpCases{
    {"SilentAfterTheMessage", {"--silent-after", "message"}, 120s, "Сервер молчит дольше 110 с"},
    {"SilentAfterQuit", {"--silent-after", "quit"}, 10s, ""},
};

INSTANTIATE_TEST_SUITE_P(Smtp, HostileSmtpServer, ::testing::ValuesIn(kSmtpCases),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace ferrybox
