/*
 * Runs the connection check against a local FTP server process and holds it to what
 * FtpChannel::deliver does with the same settings. check() gives back either a TransferError, for
 * a malformed port or stored password, or a text, which is the success message or the reason the
 * server could not be used. The tests start a server, run the check, and then read the commands
 * the server recorded to see which steps were sent and in what order. One test goes below the
 * check to FtpLogin and FtpConversation, where the kind of a failure is still visible.
 */
#include "transfer/ftp/ftp_connection_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ftp_server_fixture.h"
#include "platform/code_page_1251.h"
#include "transfer/folder_files_of.h"
#include "transfer/ftp/ftp_channel.h"
#include "transfer/ftp/ftp_conversation.h"
#include "transfer/ftp/ftp_login.h"

namespace ferrybox {
namespace {

using test::FtpTestServer;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Tests that store a password encode it with the same codec the check decodes with, so the login
// fails or passes for the password the test meant.
const PasswordCodec kCodec("Ab12Cd");

class FtpConnectionCheckTest : public test::FtpServerFixture {
protected:
    // A value does not mean that the connection works: a refused login or a missing folder is a
    // value too, so tests must compare the text after ASSERT_TRUE.
    static std::expected<std::string, TransferError> check(const LiveSettings& settings) {
        return FtpConnectionCheck(settings, kCodec).run();
    }
};

TEST_F(FtpConnectionCheckTest, SendsTheDeliverysSetUp) {
    auto& server = startServer(test::FtpTestServerOptions().loginIn("/home"));
    // The login starts in /home, but the folder lies directly below the root: "in" is found only
    // because CWD / comes before CWD in.
    std::filesystem::create_directories(server.root() / "in");

    EXPECT_EQ(check(server.settings("in")), "Все Ок!");
    // An exact list, so an extra step fails as well: no PASV and no STOR appear, which means the
    // check opens no data connection and leaves no file behind.
    EXPECT_THAT(server.commands(),
                ElementsAre("USER branch", "PASS ****", "PWD", "FEAT", "OPTS UTF8 ON", "TYPE I",
                            "CWD /", "CWD in", "QUIT"));
}

TEST_F(FtpConnectionCheckTest, PassesExactlyWhereADeliveryWould) {
    // A stock server without chroot: logins start in a home folder below the root.
    auto& server = startServer(test::FtpTestServerOptions().loginIn("/home"));
    // "upload" exists only below the login folder and "in" only below the root. Since relative
    // names are resolved from "/", "in" is found and "upload" is not, while "/home/upload" reaches
    // the same folder by its full path.
    std::filesystem::create_directories(server.root() / "home" / "upload");
    std::filesystem::create_directories(server.root() / "in");
    test::TempDir queue;
    for (std::string dir : {"upload", "in", "/home/upload", "missing"}) {
        SCOPED_TRACE(dir);
        auto tested = check(server.settings(dir));
        ASSERT_TRUE(tested);
        SendLog log;
        // Written anew in each round so that every delivery starts from the same queue of one
        // file.
        test::writeFile(queue / "F1.txt", "x");
        auto delivered = FtpChannel(server.settings(dir), kCodec)
                             .deliver(log, test::FolderFilesOf({queue / "F1.txt"}), nullptr);
        ASSERT_TRUE(delivered);
        // ASSERT_TRUE above only rules out a set-up error; the bool inside tells whether the
        // delivery succeeded, and that must agree with the check.
        EXPECT_EQ(*tested == "Все Ок!", *delivered);
        // Where both fail, the test shows the line the delivery logs.
        if (!*delivered) {
            // The delivery may log other lines first, so the failure is looked for in the last
            // one.
            EXPECT_EQ(*tested, log.lines().back());
        }
    }
}

TEST_F(FtpConnectionCheckTest, ChoosesTheDeliverysNameCoding) {
    auto& server = startServer(test::FtpTestServerOptions().withoutUtf8());
    const std::string folder = "Входящие";
    // This server keeps names as the bytes that arrive, so the folder must be created with its
    // Windows-1251 bytes to be found.
    std::filesystem::create_directories(server.root() / CodePage1251::fromUtf8(folder));

    EXPECT_EQ(check(server.settings(folder)), "Все Ок!");
    EXPECT_THAT(server.commands(), Contains("CWD " + CodePage1251::fromUtf8(folder)));
    EXPECT_THAT(server.commands(), Not(Contains("OPTS UTF8 ON")));

    // These characters have no Windows-1251 bytes, so the name cannot be sent to this server; the
    // message still shows it in UTF-8.
    auto unwritable = check(server.settings("受信"));
    ASSERT_TRUE(unwritable);
    EXPECT_THAT(*unwritable, StartsWith("FTP " + server.address() + ": CWD 受信: "));
    EXPECT_THAT(*unwritable, HasSubstr("Windows-1251"));
}

TEST_F(FtpConnectionCheckTest, AFailedTestLeavesNoConnectionForTheNextDelivery) {
    auto& server = startServer();
    auto failed = check(server.settings("missing"));
    ASSERT_TRUE(failed);
    EXPECT_THAT(*failed, StartsWith("FTP " + server.address() + ": CWD missing: 550 "));
    // The refused CWD must still be followed by a QUIT.
    EXPECT_EQ(server.commands().back(), "QUIT");

    SendLog log;
    test::TempDir queue;
    test::writeFile(queue / "F1.txt", "x");
    // Comparing the whole result with true fails both for an error and for a delivery that
    // returned false.
    EXPECT_EQ(FtpChannel(server.settings("/"), kCodec)
                  .deliver(log, test::FolderFilesOf({queue / "F1.txt"}), nullptr),
              true);
}

TEST_F(FtpConnectionCheckTest, ReportsAFailedLoginAndAnUnreachableServerAsMessages) {
    auto& server = startServer();
    auto settings = server.settings("/");
    // With this mark in the box the password is taken from ftpPassStored, so the wrong one below
    // replaces the valid one that settings() filled in.
    settings.ftpPassBox = "/HIDE/";
    settings.ftpPassStored = kCodec.encode("wrong");
    auto refused = check(settings);
    ASSERT_TRUE(refused);
    EXPECT_THAT(*refused, HasSubstr("530 Authentication failed."));
    EXPECT_EQ(server.commands().back(), "QUIT");

    settings.ftpServer = "127.0.0.1:" + std::to_string(test::closedPort());
    auto unreachable = check(settings);
    ASSERT_TRUE(unreachable);
    EXPECT_THAT(*unreachable, HasSubstr("Не удалось подключиться к серверу"));
}

TEST_F(FtpConnectionCheckTest, SetUpFaultsAreErrorsForTheErrorBox) {
    auto& server = startServer();
    auto badPort = server.settings("/");
    // The colon announces a port and nothing follows, hence the empty quotes in the expected
    // message.
    badPort.ftpServer = "127.0.0.1:";
    auto badPassword = server.settings("/");
    badPassword.ftpPassBox = "/HIDE/";
    badPassword.ftpPassStored = "x12";
    const std::pair<LiveSettings, std::string> cases[] = {
        {badPort, "Порт '' в адресе FTP-сервера не является целым числом"},
        {badPassword, "'x12' is not a valid integer value"}};
    for (const auto& [settings, message] : cases) {
        auto result = check(settings);
        ASSERT_FALSE(result);
        EXPECT_THAT(result.error().message, HasSubstr(message));
        EXPECT_EQ(result.error().kind, TransferError::Kind::Setting);
    }
    // Both faults are found while the settings are read, before a command goes to the server.
    EXPECT_THAT(server.commands(), IsEmpty());
}

TEST_F(FtpConnectionCheckTest, EachFailedStepSaysWhichKindOfFailureItIs) {
    auto& server = startServer();
    auto wrongPassword = server.settings("/");
    wrongPassword.ftpPassBox = "/HIDE/";
    wrongPassword.ftpPassStored = kCodec.encode("wrong");
    auto unreachable = server.settings("/");
    unreachable.ftpServer = "127.0.0.1:" + std::to_string(test::closedPort());
    struct Case {
        const char* name;
        LiveSettings settings;
        TransferError::Kind kind;
    };
    const Case cases[] = {{"refused login", wrongPassword, TransferError::Kind::LoginRefused},
                          {"closed port", unreachable, TransferError::Kind::Connection}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Goes past check(), which turns these failures into plain text and so loses the kind
        // compared here.
        auto login = FtpLogin::fromSettings(c.settings, kCodec);
        ASSERT_TRUE(login);
        auto session = FtpConversation::open(*login, FtpLimits());
        ASSERT_FALSE(session);
        EXPECT_EQ(session.error().kind, c.kind) << session.error().message;
    }

    auto login = FtpLogin::fromSettings(server.settings("/"), kCodec);
    ASSERT_TRUE(login);
    auto session = FtpConversation::open(*login, FtpLimits());
    ASSERT_TRUE(session) << session.error().message;
    auto refused = (*session)->command("CWD missing");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, TransferError::Kind::CommandRefused) << refused.error().message;
    // A refused command does not end the session: QUIT still gets its answer.
    EXPECT_TRUE((*session)->quit());
}

TEST_F(FtpConnectionCheckTest, RefusesALineBreakInTheRemoteDirectory) {
    auto& server = startServer();
    // Sent as it stands, this would reach the server as two commands, CWD in and DELE x.
    auto result = check(server.settings("in\nDELE x"));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result,
              "В поле «удаленный каталог» есть перевод строки или символ NUL, который оборвал бы "
              "команду FTP");
    // The refusal has to come before the login, not just before the CWD.
    EXPECT_THAT(server.commands(), IsEmpty());
}

}  // namespace
}  // namespace ferrybox
