#include "transfer/ftp/ftp_connection_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "ftp_test_server.h"
#include "transfer/folder_files_of.h"
#include "transfer/ftp/ftp_channel.h"

namespace ferrybox {
namespace {

using test::FtpTestServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const PasswordCodec kCodec("Ab12Cd");

class FtpConnectionCheckTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (HasFailure() && m_server) {
            std::cout << "--- FTP server log\n" << m_server->log() << "--- commands\n";
            for (const auto& line : m_server->commands()) std::cout << line << "\n";
        }
    }

    FtpTestServer& startServer(test::FtpTestServerOptions options = {}) {
        m_server.emplace(std::move(options));
        return *m_server;
    }

    static std::expected<std::string, TransferError> check(const LiveSettings& settings) {
        return FtpConnectionCheck(settings, kCodec).run();
    }

    std::optional<FtpTestServer> m_server;
};

TEST_F(FtpConnectionCheckTest, ChangesOnceFromTheLoginDirectory) {
    auto& server = startServer(test::FtpTestServerOptions().loginIn("/home"));
    std::filesystem::create_directories(server.root() / "home" / "upload");
    std::filesystem::create_directories(server.root() / "in");

    EXPECT_EQ(check(server.settings("upload")), "Все Ок!");
    EXPECT_THAT(server.commands(),
                ElementsAre("USER branch", "PASS ****", "PWD", "CWD upload", "QUIT"));

    // A folder under the root but not under the login directory: the test fails where a
    // delivery, which starts from the root, succeeds.
    auto relative = check(server.settings("in"));
    ASSERT_TRUE(relative);
    EXPECT_THAT(*relative, StartsWith("CWD in: 550 "));
    SendLog log;
    test::TempDir queue;
    test::writeFile(queue / "F1.txt", "x");
    EXPECT_EQ(FtpChannel(server.settings("in"), kCodec)
                  .deliver(log, test::FolderFilesOf({queue / "F1.txt"}), nullptr),
              true);
}

TEST_F(FtpConnectionCheckTest, AFailedTestLeavesNoConnectionForTheNextDelivery) {
    auto& server = startServer();
    auto failed = check(server.settings("missing"));
    ASSERT_TRUE(failed);
    EXPECT_THAT(*failed, StartsWith("CWD missing: 550 "));
    EXPECT_EQ(server.commands().back(), "QUIT");

    SendLog log;
    test::TempDir queue;
    test::writeFile(queue / "F1.txt", "x");
    EXPECT_EQ(FtpChannel(server.settings("/"), kCodec)
                  .deliver(log, test::FolderFilesOf({queue / "F1.txt"}), nullptr),
              true);
}

TEST_F(FtpConnectionCheckTest, ReportsAFailedLoginAndAnUnreachableServerAsMessages) {
    auto& server = startServer();
    auto settings = server.settings("/");
    settings.ftpPassBox = "/HIDE/";
    settings.ftpPassStored = kCodec.encode("wrong");
    auto refused = check(settings);
    ASSERT_TRUE(refused);
    EXPECT_THAT(*refused, HasSubstr("530 Authentication failed."));

    settings.ftpServer = "127.0.0.1:" + std::to_string(test::closedPort());
    auto unreachable = check(settings);
    ASSERT_TRUE(unreachable);
    EXPECT_THAT(*unreachable, HasSubstr("Не удалось подключиться к серверу"));
}

TEST_F(FtpConnectionCheckTest, SetUpFaultsAreErrorsForTheErrorBox) {
    auto& server = startServer();
    auto badPort = server.settings("/");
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
    }
    EXPECT_THAT(server.commands(), IsEmpty());
}

TEST_F(FtpConnectionCheckTest, RefusesALineBreakInTheRemoteDirectory) {
    auto& server = startServer();
    auto result = check(server.settings("in\nDELE x"));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result,
              "В поле «удаленный каталог» есть перевод строки или символ NUL, который оборвал бы "
              "команду FTP");
    EXPECT_THAT(server.commands(), IsEmpty());
}

}  // namespace
}  // namespace ferrybox
