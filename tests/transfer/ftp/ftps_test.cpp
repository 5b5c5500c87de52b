// FTP delivery and the FTP connection test with FTP/TLS on, against a real FTPS server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "ftp_server_fixture.h"
#include "support/temp_dir.h"
#include "transfer/folder_files_of.h"
#include "transfer/ftp/ftp_channel.h"
#include "transfer/ftp/ftp_connection_check.h"
#include "transfer/ftp/ftp_conversation.h"
#include "transfer/ftp/ftp_login.h"
#include "transfer/progress_sink.h"

namespace ferrybox {
namespace {

using test::FtpTestServer;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const PasswordCodec kCodec("Ab12Cd");
// Long enough for a loaded machine's server to answer each command.
constexpr std::chrono::milliseconds kStallLimit{2000};

class LastBytes : public ProgressSink {
public:
    void fileStarted(std::string_view, std::size_t, std::size_t,
                     const std::filesystem::path&) override {}
    void bytesSent(std::uint64_t sentSoFar, std::uint64_t fileSize) override {
        sent = sentSoFar;
        total = fileSize;
    }
    std::uint64_t sent = 0;
    std::uint64_t total = 0;
};

class FtpsTest : public test::FtpServerFixture {
protected:
    std::filesystem::path queued(const std::string& name, const std::string& bytes) {
        auto file = m_queue / name;
        test::writeFile(file, bytes);
        return file;
    }

    struct Outcome {
        std::expected<bool, TransferError> result;
        std::vector<std::string> log;
    };

    static Outcome deliver(const LiveSettings& settings,
                           const std::vector<std::filesystem::path>& files,
                           ProgressSink* progress = nullptr) {
        SendLog log;
        Outcome outcome{false, {}};
        outcome.result =
            FtpChannel(settings, kCodec).deliver(log, test::FolderFilesOf(files), progress);
        outcome.log = log.lines();
        return outcome;
    }

    // What a server that never saw the login received.
    static void expectNoLogin(const std::vector<std::string>& commands) {
        EXPECT_FALSE(std::ranges::any_of(commands, [](const std::string& line) {
            return line.starts_with("USER") || line.starts_with("PASS");
        })) << ::testing::PrintToString(commands);
    }

    test::TempDir m_queue;
};

TEST_F(FtpsTest, DeliversThroughTlsWithTheExtraCaAndProtectedDataConnections) {
    auto& server = startServer(test::FtpTestServerOptions().loginIn("/home").withTls());
    std::filesystem::create_directories(server.root() / "in");
    // Large enough that a data connection closed with a reset (TLS 1.3 tickets left unread)
    // would leave the server a cut file.
    std::string big(700'000, '\0');
    for (std::size_t at = 0; at < big.size(); ++at) big[at] = static_cast<char>(at * 7 + at / 5);
    // Bytes that mean something in a URL reach the server as part of the name.
    std::vector files = {queued("F1.dbf", big), queued("L 5%41#x;type=a.txt", "two\r\n")};
    LastBytes progress;

    auto outcome = deliver(server.settings("in"), files, &progress);

    ASSERT_TRUE(outcome.result) << outcome.result.error().message;
    EXPECT_TRUE(*outcome.result) << ::testing::PrintToString(outcome.log);
    EXPECT_THAT(outcome.log, ElementsAre("Файл на отправку " + files[0].string(),
                                         "Файл на отправку " + files[1].string()));
    // The password goes out only inside TLS; the data connections are protected before the
    // first one opens; the rest is the dialogue of a clear-text delivery, with one more TYPE I
    // from libcurl, which does not know of the first.
    EXPECT_THAT(server.commands(),
                ElementsAreArray({"AUTH TLS", "USER branch", "PASS ****", "PBSZ 0", "PROT P", "PWD",
                                  "FEAT", "OPTS UTF8 ON", "TYPE I", "CWD /", "CWD in", "PASV",
                                  "TYPE I", "STOR F1.dbf", "SIZE F1.dbf", "PASV",
                                  "STOR L 5%41#x;type=a.txt", "SIZE L 5%41#x;type=a.txt", "QUIT"}));
    for (const auto& file : files)
        EXPECT_EQ(test::readFile(server.root() / "in" / file.filename()), test::readFile(file));
    EXPECT_EQ(progress.sent, 5u);
    EXPECT_EQ(progress.total, 5u);
}

// Any certificate the client cannot trust for this host stops the delivery before the login.
TEST_F(FtpsTest, ACertificateThatFailsTheCheckGetsNoLoginAndNoFile) {
    for (std::string certificate : {"wronghost", "untrusted"}) {
        SCOPED_TRACE(certificate);
        auto& server = startServer(test::FtpTestServerOptions().withTls(certificate));
        auto file = queued("F1.txt", "x");

        auto outcome = deliver(server.settings(""), {file});

        ASSERT_TRUE(outcome.result);
        EXPECT_FALSE(*outcome.result);
        ASSERT_EQ(outcome.log.size(), 1u);
        EXPECT_THAT(outcome.log[0], StartsWith("FTP " + server.address() +
                                               ": Сертификат сервера не прошёл проверку ("));
        expectNoLogin(server.commands());
        EXPECT_FALSE(std::filesystem::exists(server.root() / "F1.txt"));
        EXPECT_TRUE(std::filesystem::exists(file));
    }
}

TEST_F(FtpsTest, AServerWithoutTlsGetsNoUserNameAndNoPassword) {
    auto& server = startServer(test::FtpTestServerOptions());
    auto settings = server.settings("");
    settings.ftpTls = true;

    auto outcome = deliver(settings, {queued("F1.txt", "x")});

    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    EXPECT_THAT(outcome.log,
                ElementsAre("FTP " + server.address() +
                            ": сервер не поддерживает шифрованное соединение (AUTH TLS); логин "
                            "и пароль не отправлены"));
    EXPECT_THAT(server.commands(), Contains("AUTH TLS"));
    expectNoLogin(server.commands());
}

// libcurl would just drop the TLS connection of a refused login; the server is told the client
// is leaving and hears nothing after that, in a delivery and in the connection test alike.
TEST_F(FtpsTest, ARefusedLoginIsAnsweredWithQuitAndReportedInTheServersWords) {
    // libcurl takes the goodbye for a login; a server that stays after it would hear more.
    auto& server = startServer(test::FtpTestServerOptions().withTls().stayingAfterQuit());
    auto settings = server.settings("");
    settings.ftpPassBox = "wrong-pass";
    auto file = queued("F1.txt", "x");
    const std::vector<std::string> dialogue = {"AUTH TLS", "USER branch", "PASS ****", "QUIT"};

    auto outcome = deliver(settings, {file});

    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    EXPECT_THAT(outcome.log, ElementsAre("FTP " + server.address() +
                                         " (логин 'branch'): Сервер отказал во входе (ответ "
                                         "сервера: 530 Authentication failed.)"));
    EXPECT_EQ(server.commands(), dialogue);
    EXPECT_TRUE(std::filesystem::exists(file));

    auto checked = FtpConnectionCheck(settings, kCodec).run();
    ASSERT_TRUE(checked);
    EXPECT_EQ(*checked, outcome.log[0]);
    auto commands = server.commands();
    ASSERT_EQ(commands.size(), 2 * dialogue.size());
    EXPECT_TRUE(
        std::equal(dialogue.begin(), dialogue.end(), commands.begin() + std::ssize(dialogue)));
}

TEST_F(FtpsTest, ARefusedWriteReportsTheServersAnswerAfterTheFilesTried) {
    auto& server = startServer(test::FtpTestServerOptions().withTls().refusing("F2.dbf"));
    std::vector files = {queued("F1.dbf", "one"), queued("F2.dbf", "two"), queued("F3.dbf", "3")};

    auto outcome = deliver(server.settings("/"), files);

    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    EXPECT_THAT(outcome.log,
                ElementsAre("Файл на отправку " + files[0].string(),
                            "Файл на отправку " + files[1].string(),
                            "FTP " + server.address() + ": STOR F2.dbf: 550 Permission denied."));
    EXPECT_EQ(test::readFile(server.root() / "F1.dbf"), "one");
    EXPECT_FALSE(std::filesystem::exists(server.root() / "F3.dbf"));
}

TEST_F(FtpsTest, AStalledDataConnectionHitsTheReadLimit) {
    auto& server = startServer(test::FtpTestServerOptions().withTls().stalling("F1.dbf"));
    // Larger than what the socket buffers on both ends can take in.
    auto file = queued("F1.dbf", std::string(48'000'000, 'x'));
    FtpChannel channel(server.settings("/"), kCodec, FtpLimits{FtpLimits().connect, kStallLimit});
    SendLog log;

    auto result = channel.deliver(log, test::FolderFilesOf({file}), nullptr);

    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_THAT(log.lines(),
                ElementsAre("Файл на отправку " + file.string(),
                            "FTP " + server.address() +
                                ": STOR F1.dbf: сервер молчит и не принимает данные дольше 2 с"));
}

// What an upload under a temporary name needs: STOR, then RNFR (350) and RNTO on the same
// logged-in connection.
TEST_F(FtpsTest, AStoredFileCanBeRenamedOnTheSameConnection) {
    auto& server = startServer(test::FtpTestServerOptions().withTls());
    auto login = FtpLogin::fromSettings(server.settings("/"), kCodec);
    ASSERT_TRUE(login);
    auto session = FtpConversation::open(*login, FtpLimits());
    ASSERT_TRUE(session) << session.error().message;

    ASSERT_TRUE((*session)->store(queued("F1.txt", "whole"), "F1.txt.part", {}));
    auto from = (*session)->command("RNFR F1.txt.part");
    ASSERT_TRUE(from) << from.error().message;
    EXPECT_EQ(from->code, 350);
    auto to = (*session)->command("RNTO F1.txt");
    ASSERT_TRUE(to) << to.error().message;
    EXPECT_EQ(to->code, 250);
    EXPECT_TRUE((*session)->quit());

    EXPECT_EQ(test::readFile(server.root() / "F1.txt"), "whole");
    EXPECT_FALSE(std::filesystem::exists(server.root() / "F1.txt.part"));
    EXPECT_EQ(std::ranges::count(server.commands(), "PASS ****"), 1);
}

TEST_F(FtpsTest, ActiveModeIsRefusedBeforeConnecting) {
    auto& server = startServer(test::FtpTestServerOptions().withTls());
    auto settings = server.settings("");
    settings.ftpPassive = false;

    auto outcome = deliver(settings, {queued("F1.txt", "x")});

    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    ASSERT_EQ(outcome.log.size(), 1u);
    EXPECT_THAT(outcome.log[0], HasSubstr("только в пассивном режиме обмена"));
    EXPECT_THAT(server.commands(), IsEmpty());
}

TEST_F(FtpsTest, TheConnectionCheckLogsInThroughTlsAndSetsUpAsADeliveryDoes) {
    auto& server = startServer(test::FtpTestServerOptions().loginIn("/home").withTls());
    std::filesystem::create_directories(server.root() / "upload");

    EXPECT_EQ(FtpConnectionCheck(server.settings("upload"), kCodec).run(), "Все Ок!");
    EXPECT_THAT(
        server.commands(),
        ElementsAreArray({"AUTH TLS", "USER branch", "PASS ****", "PBSZ 0", "PROT P", "PWD", "FEAT",
                          "OPTS UTF8 ON", "TYPE I", "CWD /", "CWD upload", "QUIT"}));

    auto missing = FtpConnectionCheck(server.settings("absent"), kCodec).run();
    ASSERT_TRUE(missing);
    EXPECT_THAT(*missing, StartsWith("FTP " + server.address() + ": CWD absent: 550 "));

    auto untrusted = server.settings("upload");
    untrusted.ftpCaFile.clear();
    auto refused = FtpConnectionCheck(untrusted, kCodec).run();
    ASSERT_TRUE(refused);
    EXPECT_THAT(*refused, HasSubstr("Сертификат сервера не прошёл проверку"));
    EXPECT_THAT(*refused, Not(HasSubstr(FtpTestServer::kPassword)));
}

}  // namespace
}  // namespace ferrybox
