// SFTP delivery and the FTP connection test over SFTP against OpenSSH's own sshd, with a host
// key, account and configuration of the test's own (tests/servers/sshd_server.py).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "support/server_process.h"
#include "support/sshd_server.h"
#include "support/temp_dir.h"
#include "transfer/folder_files_of.h"
#include "transfer/ftp/ftp_channel.h"
#include "transfer/ftp/ftp_connection_check.h"
#include "transfer/ftp/ftp_protocol.h"

namespace ferrybox {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const PasswordCodec kCodec("Ab12Cd");
constexpr auto kUser = test::SshdServer::kUser;
constexpr auto kPassword = test::SshdServer::kPassword;
// What sshd logs at LogLevel VERBOSE once a client tries any way to log in.
const std::vector<std::string> kAuthenticationTraces = {"Accepted ", "Failed ", "Postponed ",
                                                        "userauth"};

// The test's sshd with a second host key to pin instead and a user key (the password is its
// passphrase) it accepts; muted, a server that takes the connection and never says a word.
class Sshd {
public:
    // Both key pairs are made before a server starts, because the real sshd is handed the text of
    // user_key.pub as the key to accept. Exactly one of m_server and m_muted is set afterwards,
    // and the accessors that differ between the two modes choose by testing m_server.
    explicit Sshd(bool mute = false) {
        test::SshdServer::makeKey(m_keys / "other_host_key");
        // The private key is encrypted with the account's password, so a case that sets ftpKeyFile
        // needs no further setting: ftpPassBox already holds the passphrase.
        test::SshdServer::makeKey(userKey(), kPassword);
        if (mute) {
            m_muted = std::make_unique<test::ServerProcess>(
                "sshd_server.py", std::vector<std::string>{"--mute"}, m_keys.path());
        } else {
            m_server =
                std::make_unique<test::SshdServer>(test::readFile(userKey().string() + ".pub"));
        }
    }

    // A folder the account may write to, with the folders on the way.
    std::filesystem::path uploadFolder(const std::string& relative) const {
        // Goes down one component at a time: "in/daily" creates root/in and hands it over, then
        // root/in/daily. Creating the whole path in one call and handing over the result would
        // leave the folders on the way out.
        auto folder = root();
        for (const auto& part : std::filesystem::path(relative)) {
            folder /= part;
            std::filesystem::create_directories(folder);
            giveToAccount(folder);
        }
        return folder;
    }

    static void giveToAccount(const std::filesystem::path& path) {
        test::SshdServer::giveToAccount(path);
    }

    // Only forms the path and creates nothing, which is what lets a test name a folder that does
    // not exist. A folder that has to be there needs uploadFolder() first.
    std::string remoteDir(const std::string& relative) const {
        return (root() / relative).string();
    }

    // Password login, the server's own key pinned.
    LiveSettings settings(const std::string& relative) const {
        LiveSettings settings;
        FtpProtocol::choose(settings, FtpProtocol::Kind::Sftp);
        // The port belongs to the running process, so these settings fit this Sshd object only.
        settings.ftpServer = "127.0.0.1:" + std::to_string(port());
        settings.ftpLogin = kUser;
        settings.ftpPassBox = kPassword;
        settings.ftpRemoteDir = remoteDir(relative);
        settings.ftpHostKey = hostKey();
        return settings;
    }

    // A muted server shows no key: any pinned one will do.
    std::string hostKey() const { return m_server ? m_server->hostKey() : otherHostKey(); }
    // The server is not told of this key, so pinning its fingerprint looks to the client like a
    // host key that has changed.
    std::string otherHostKey() const {
        return test::SshdServer::fingerprintOf(m_keys / "other_host_key.pub");
    }
    std::filesystem::path userKey() const { return m_keys / "user_key"; }

    // A muted server has no sshd log and yields an empty string, in which a search for any trace
    // finds nothing. log() gives output in both modes.
    std::string sshdLog() const { return m_server ? m_server->sshdLog() : std::string(); }
    std::string log() const { return m_server ? m_server->log() : m_muted->log(); }

private:
    int port() const { return m_server ? m_server->port() : m_muted->port(); }
    std::filesystem::path root() const {
        return (m_server ? m_server->dir() : m_keys.path()) / "root";
    }

    // Declared before the servers and so destroyed after them: the muted process is started with
    // this directory's path and must be gone before the directory is.
    test::TempDir m_keys;
    std::unique_ptr<test::SshdServer> m_server;
    std::unique_ptr<test::ServerProcess> m_muted;
};

class SftpTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::SshdServer::available())
            GTEST_SKIP() << "needs root, for the account " << kUser << ", and /usr/sbin/sshd";
    }

    // A skipped test comes through here too, without ever having started a server, hence the check
    // of m_server.
    void TearDown() override {
        if (HasFailure() && m_server) std::cout << "--- sshd\n" << m_server->log();
    }

    // The reference stays valid until the end of the test. A second call would destroy the first
    // server and leave earlier references dangling.
    Sshd& startServer(bool mute = false) {
        m_server.emplace(mute);
        return *m_server;
    }

    std::filesystem::path queued(const std::string& name, const std::string& bytes) {
        test::writeFile(m_queue / name, bytes);
        return m_queue / name;
    }

    // Looks at the whole log since the server started, so it must be called before anything in the
    // same test is allowed to log in.
    void expectNoAuthenticationAttempted() const {
        for (const auto& trace : kAuthenticationTraces)
            EXPECT_THAT(m_server->sshdLog(), Not(HasSubstr(trace)));
        // Proves that the client did connect and that sshd logged it. Without this line an empty
        // log would satisfy the loop above.
        EXPECT_THAT(m_server->sshdLog(), HasSubstr("Connection from 127.0.0.1"));
    }

    // Optional because the server may only start in the test body, after SetUp() has found that
    // sshd can run here.
    std::optional<Sshd> m_server;
    test::TempDir m_queue;
};

// The name also becomes the suffix of the test's name, so it must be unique and made of letters,
// digits and underscores.
struct DeliveryCase {
    friend void PrintTo(const DeliveryCase& c, std::ostream* out) { *out << c.name; }
    std::string name;
    bool tempUpload;
    bool keyFile;
};

// WithParamInterface adds the parameter without a second ::testing::Test base, so plain TEST_F
// tests and parameterized ones can share SftpTest.
class SftpDelivery : public SftpTest, public ::testing::WithParamInterface<DeliveryCase> {};

// Names that would break a quoted SFTP command or a URL reach the server as they are.
TEST_P(SftpDelivery, StoresEveryFileByteForByteInTheNestedRemoteDirectory) {
    auto& server = startServer();
    auto stored = server.uploadFolder("in/daily/Входящие");
    // 13 is odd, so every run of 256 bytes holds each byte value once (7, 20, 33 and so on). Zero
    // bytes, CR and LF are among them, and a text-mode conversion on the way would show.
    std::string bytes(300'000, '\0');
    for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>(at * 13 + 7);
    std::vector<std::string> names = {"F1 Отчёт №1.dbf", "a\"b\\c';rm x.txt", "100%#?.txt",
                                      "empty.dbf"};
    // Each file but the empty one begins with its own name, so contents stored under the wrong
    // name fail the comparison.
    std::vector<std::filesystem::path> files;
    for (const auto& name : names)
        files.push_back(queued(name, name == "empty.dbf" ? "" : name + bytes));
    auto settings = server.settings("in/daily/Входящие");
    settings.ftpTempUpload = GetParam().tempUpload;
    if (GetParam().keyFile) settings.ftpKeyFile = server.userKey().string();
    // An earlier file of the same name is replaced, with or without the temporary name.
    test::writeFile(stored / names[0], "old");
    // The test wrote the old file under its own user, so it is handed to the account, which has to
    // replace it.
    server.giveToAccount(stored / names[0]);
    SendLog log;

    auto delivered = FtpChannel(settings, kCodec).deliver(log, test::FolderFilesOf(files), nullptr);

    ASSERT_TRUE(delivered) << delivered.error().message;
    EXPECT_TRUE(*delivered) << ::testing::PrintToString(log.lines());
    // names and files run in parallel. The contents are compared inside EXPECT_TRUE to keep
    // 300,000 binary bytes out of a failure message.
    for (std::size_t at = 0; at < names.size(); ++at) {
        EXPECT_TRUE(test::readFile(stored / names[at]) == test::readFile(files[at]))
            << "not the same bytes: " << names[at];
    }
    // Four names were sent and one of them replaced the old file, so a fifth entry would be a
    // temporary name left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stored),
                            std::filesystem::directory_iterator()),
              4);
    EXPECT_THAT(log.lines(), ::testing::Contains(StartsWith("Файл на отправку ")));
    // The password alone would also open the account, so only sshd's log shows that the key file
    // was really used.
    EXPECT_THAT(server.sshdLog(),
                HasSubstr(GetParam().keyFile ? "Accepted publickey" : "Accepted password"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SftpDelivery,
                         ::testing::Values(DeliveryCase{"OwnNames", false, false},
                                           DeliveryCase{"TemporaryNames", true, false},
                                           DeliveryCase{"KeyFileWithThePasswordAsPassphrase", true,
                                                        true}),
                         [](const auto& testCase) { return testCase.param.name; });

struct RefusalCase {
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
    std::string name;
    // A plain function pointer, so the lambdas in the table capture nothing. It is called once the
    // server runs, because some cases need that server's keys or paths.
    void (*change)(const Sshd&, LiveSettings&);
    std::string message;       // in the last log line
    bool authenticationTried;  // in sshd's log
};

class SftpRefusal : public SftpTest, public ::testing::WithParamInterface<RefusalCase> {};

// Nothing reaches the server, the queue stays, and an unknown key never sees a password.
TEST_P(SftpRefusal, DeliversNothingAndSaysWhy) {
    auto& server = startServer();
    auto stored = server.uploadFolder("in");
    auto settings = server.settings("in");
    GetParam().change(server, settings);
    SendLog log;

    auto delivered = FtpChannel(settings, kCodec)
                         .deliver(log, test::FolderFilesOf({queued("F1.dbf", "data")}), nullptr);

    // A refusal is not an error here: deliver() returns a value, that value is false, and the
    // reason stands in the log.
    ASSERT_TRUE(delivered) << delivered.error().message;
    EXPECT_FALSE(*delivered);
    ASSERT_FALSE(log.lines().empty());
    auto expected = GetParam().message;
    // The fingerprint exists only once the server runs, so the table holds a marker for it. For a
    // changed key the log must name the key the server showed, not the pinned one.
    if (expected == "<own key>") expected = server.hostKey();
    EXPECT_THAT(log.lines().back(), StartsWith("SFTP 127.0.0.1:"));
    EXPECT_THAT(log.lines().back(), HasSubstr(expected));
    EXPECT_FALSE(std::filesystem::exists(stored / "F1.dbf"));
    if (!GetParam().authenticationTried) expectNoAuthenticationAttempted();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SftpRefusal,
    ::testing::Values(
        RefusalCase{"WrongPassword", [](const Sshd&, LiveSettings& s) { s.ftpPassBox = "wrong"; },
                    "сервер отказал во входе (логин 'ferrybox-sftp')", true},
        RefusalCase{"UnpinnedKey", [](const Sshd&, LiveSettings& s) { s.ftpHostKey.clear(); },
                    "<own key>", false},
        RefusalCase{
            "ChangedKey",
            [](const Sshd& server, LiveSettings& s) { s.ftpHostKey = server.otherHostKey(); },
            "<own key>", false},
        RefusalCase{"MissingRemoteDirectory",
                    [](const Sshd& server, LiveSettings& s) {
                        // The login itself succeeds in this case and the delivery fails only at
                        // the folder, so authentication is expected.
                        s.ftpRemoteDir = server.remoteDir("absent");
                    },
                    "нет такого файла или каталога", true}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(SftpTest, AServerThatNeverSpeaksIsLeftAtTheConnectLimit) {
    auto& server = startServer(true);
    auto settings = server.settings("in");
    SendLog log;

    // Both limits are cut to 300 ms, so the silent server holds the test up only briefly.
    auto delivered =
        FtpChannel(settings, kCodec,
                   FtpLimits{std::chrono::milliseconds(300), std::chrono::milliseconds(300)})
            .deliver(log, test::FolderFilesOf({queued("F1.dbf", "data")}), nullptr);

    ASSERT_TRUE(delivered) << delivered.error().message;
    EXPECT_FALSE(*delivered);
    EXPECT_THAT(log.lines().back(), StartsWith("SFTP 127.0.0.1:"));
}

// The window's answer "Да" is given ahead of time: the offered key goes into the settings, and
// the next test passes.
TEST_F(SftpTest, TheConnectionTestOffersTheServersKeyAndPassesOncePinned) {
    auto& server = startServer();
    server.uploadFolder("in");
    auto settings = server.settings("in");
    settings.ftpHostKey.clear();

    auto unpinned = FtpConnectionCheck(settings, kCodec).check();
    ASSERT_TRUE(unpinned) << unpinned.error().message;
    EXPECT_FALSE(unpinned->passed);
    EXPECT_EQ(unpinned->offeredHostKey, server.hostKey());
    EXPECT_THAT(unpinned->text, HasSubstr(server.hostKey()));
    // Has to stand before the pinned check, whose successful login leaves its own "Accepted" line
    // in the same log.
    expectNoAuthenticationAttempted();

    settings.ftpHostKey = unpinned->offeredHostKey;
    auto pinned = FtpConnectionCheck(settings, kCodec).check();
    ASSERT_TRUE(pinned) << pinned.error().message;
    // The whole outcome is compared, so a passed test must also leave the last member empty.
    EXPECT_EQ(*pinned, (FtpCheckOutcome{FtpConnectionCheck::kPassed, true, {}}));

    // The pin from the previous step stays in the settings. The failure therefore comes from the
    // folder, and no key may be offered for it.
    settings.ftpRemoteDir = server.remoteDir("absent");
    auto missing = FtpConnectionCheck(settings, kCodec).check();
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->passed);
    EXPECT_TRUE(missing->offeredHostKey.empty());
}

}  // namespace
}  // namespace ferrybox
