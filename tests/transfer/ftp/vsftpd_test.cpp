// FTP delivery and the FTP connection test against Debian's vsftpd, as head offices run it,
// with a configuration of the test's own: clear text, and FTPS that demands TLS session reuse
// on every data connection (require_ssl_reuse=YES).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/code_page_1251.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "transfer/folder_files_of.h"
#include "transfer/ftp/ftp_channel.h"
#include "transfer/ftp/ftp_connection_check.h"

namespace ferrybox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const PasswordCodec kCodec("Ab12Cd");
constexpr char kVsftpd[] = "/usr/sbin/vsftpd";

// tests/servers/vsftpd_server.py: anonymous uploads into folders below root(); no chroot, so a
// delivery, which starts from "/", needs the folder's absolute path.
class Vsftpd {
public:
    // m_root is built from m_dir, which is declared first. The folder is created before the
    // process starts, since the server gets it as --root.
    Vsftpd(bool tls, bool utf8) : m_root(m_dir / "root"), m_tls(tls) {
        std::filesystem::create_directories(m_root);
        std::vector<std::string> arguments = {"--root", m_root.string()};
        if (utf8) arguments.push_back("--utf8");
        if (tls) {
            const auto& certificates = test::TestCertificates::get();
            // --tls takes two values, the certificate and then its key. The client's side is
            // ftpCaFile in settings(), which must name the CA file from the same set.
            arguments.insert(arguments.end(), {"--tls", certificates.file("localhost.pem").string(),
                                               certificates.file("localhost.key").string()});
        }
        m_process =
            std::make_unique<test::ServerProcess>("vsftpd_server.py", arguments, m_dir.path());
    }

    // A folder anonymous logins may write to, named in UTF-8 (on disk as nameOnDisk).
    std::filesystem::path uploadFolder(const std::string& nameOnDisk) const {
        // The name is used byte for byte. For a server without UTF-8 the caller passes
        // Windows-1251 bytes, which a Linux path takes as they are.
        auto folder = m_root / nameOnDisk;
        // The mode of a new folder is cut down by the umask, so write access for the anonymous
        // account is set explicitly afterwards.
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0777);
        return folder;
    }

    std::string address() const { return "127.0.0.1:" + std::to_string(m_process->port()); }

    LiveSettings settings(const std::string& remoteDir) const {
        LiveSettings settings;
        settings.ftpServer = address();
        settings.ftpLogin = "anonymous";
        settings.ftpPassive = true;
        settings.ftpRemoteDir = remoteDir;
        settings.ftpTls = m_tls;
        if (m_tls) settings.ftpCaFile = test::TestCertificates::get().file("ca.pem").string();
        return settings;
    }

    const std::filesystem::path& root() const { return m_root; }

    // The commands vsftpd received, in order, as its protocol log shows them.
    std::vector<std::string> commands() const {
        static const std::string marker = "FTP command: Client \"";
        std::vector<std::string> commands;
        std::ifstream file(m_dir / "vsftpd.log");
        for (std::string line; std::getline(file, line);) {
            auto at = line.find(marker);
            if (at == std::string::npos) continue;
            auto start = line.find("\", \"", at + marker.size());
            if (start == std::string::npos || line.back() != '"') continue;
            start += 4;
            commands.push_back(line.substr(start, line.size() - 1 - start));
        }
        return commands;
    }

    // If vsftpd.log does not exist yet, nothing is added and the process output is still returned.
    std::string log() const {
        std::ifstream file(m_dir / "vsftpd.log");
        std::ostringstream text;
        text << file.rdbuf();
        return m_process->log() + text.str();
    }

private:
    // Comes before m_root, which is derived from it, and before m_process, so that the process is
    // destroyed first and the directory last.
    test::TempDir m_dir;
    std::filesystem::path m_root;
    bool m_tls;
    std::unique_ptr<test::ServerProcess> m_process;
};

struct ServerCase {
    friend void PrintTo(const ServerCase& c, std::ostream* out) { *out << c.name; }
    std::string name;
    bool tls;
};

// Each test runs once per ServerCase, and startServer() takes the TLS choice from it. A test that
// depends on the mode has to ask GetParam().tls.
class VsftpdTest : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, so no server process is started.
        if (!std::filesystem::exists(kVsftpd)) GTEST_SKIP() << kVsftpd << " is not installed";
    }

    void TearDown() override {
        if (HasFailure() && m_server) std::cout << "--- vsftpd\n" << m_server->log();
    }

    // Any server started earlier in the test is destroyed by emplace(), along with what its
    // references point to.
    Vsftpd& startServer(bool utf8) {
        m_server.emplace(GetParam().tls, utf8);
        return *m_server;
    }

    std::filesystem::path queued(const std::string& name, const std::string& bytes) {
        test::writeFile(m_queue / name, bytes);
        return m_queue / name;
    }

    std::optional<Vsftpd> m_server;
    test::TempDir m_queue;
};

TEST_P(VsftpdTest, AServerWithoutUtf8StoresTheWindows1251BytesOfEveryName) {
    auto& server = startServer(false);
    const std::string folder = "Входящие";
    // On disk the folder bears the Windows-1251 bytes, while the settings below name it in UTF-8.
    // No folder with the UTF-8 name exists, so the delivery succeeds only if the folder's name is
    // converted as well as the file's.
    auto stored = server.uploadFolder(CodePage1251::fromUtf8(folder));
    std::string bytes(200'000, '\0');
    // Runs through all 256 byte values, CR and LF included, so any line-ending conversion during
    // the transfer changes the contents.
    for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>(at * 13 + 7);
    auto files = {queued("F1 Отчёт №1.dbf", bytes), queued("L2.txt", "two\r\n")};
    // Both rounds deliver into the same folder, so the second one also has to replace the files of
    // the first.
    for (bool temporary : {false, true}) {
        SCOPED_TRACE(temporary ? "temporary names" : "own names");
        auto settings = server.settings((server.root() / folder).string());
        settings.ftpTempUpload = temporary;
        SendLog log;

        auto delivered =
            FtpChannel(settings, kCodec).deliver(log, test::FolderFilesOf(files), nullptr);

        ASSERT_TRUE(delivered) << delivered.error().message;
        EXPECT_TRUE(*delivered) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(test::readFile(stored / CodePage1251::fromUtf8("F1 Отчёт №1.dbf")), bytes);
        EXPECT_EQ(test::readFile(stored / "L2.txt"), "two\r\n");
        // Still two after the second round: a third entry would be a temporary name that was not
        // renamed or removed.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stored),
                                std::filesystem::directory_iterator()),
                  2);
    }
}

TEST_P(VsftpdTest, AServerWithUtf8GetsUtf8Names) {
    auto& server = startServer(true);
    auto stored = server.uploadFolder("Входящие");
    // The two Chinese characters have no place in Windows-1251, so this name can only arrive
    // intact as UTF-8.
    auto file = queued("F1 Отчёт 受信.dbf", "one");
    SendLog log;

    auto delivered = FtpChannel(server.settings((server.root() / "Входящие").string()), kCodec)
                         .deliver(log, test::FolderFilesOf({file}), nullptr);

    ASSERT_TRUE(delivered) << delivered.error().message;
    EXPECT_TRUE(*delivered) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(test::readFile(stored / "F1 Отчёт 受信.dbf"), "one");
}

// Without chroot a login starts in the anonymous root while "/" is the machine's: a relative
// folder is found from the login directory, not from the root a delivery starts at.
TEST_P(VsftpdTest, TheConnectionTestFailsExactlyWhereADeliveryFails) {
    auto& server = startServer(false);
    server.uploadFolder("in");
    for (const auto& dir : {std::string("in"), (server.root() / "in").string()}) {
        SCOPED_TRACE(dir);
        // Runs before the delivery on the same server, so the last command in the log at this
        // point is the connection test's own.
        auto tested = FtpConnectionCheck(server.settings(dir), kCodec).run();
        ASSERT_TRUE(tested) << tested.error().message;
        // Failed or passed, the test leaves no connection behind without a word.
        EXPECT_EQ(server.commands().back(), "QUIT");
        SendLog log;
        auto delivered = FtpChannel(server.settings(dir), kCodec)
                             .deliver(log, test::FolderFilesOf({queued("F1.txt", "x")}), nullptr);
        ASSERT_TRUE(delivered);
        bool relative = dir == "in";
        // The relative folder does exist below the anonymous root, so the delivery's failure comes
        // from where it starts and not from a missing folder.
        EXPECT_EQ(*delivered, !relative) << ::testing::PrintToString(log.lines());
        if (relative) {
            EXPECT_THAT(*tested, StartsWith("FTP " + server.address() + ": CWD in: 550 "));
            // The connection test must give the very text that a delivery writes to its log, so
            // that both report one failure in the same words.
            EXPECT_EQ(*tested, log.lines().back());
        } else {
            EXPECT_EQ(*tested, "Все Ок!");
        }
    }
}

// vsftpd refuses any user name but anonymous at once, before the password is asked for.
TEST_P(VsftpdTest, ARefusedUserNameIsAnsweredWithQuitInTheDeliveryAndTheConnectionTest) {
    auto& server = startServer(false);
    // This folder is never created. That does not matter, because the refusal comes at the user
    // name, before any change of directory.
    auto settings = server.settings((server.root() / "in").string());
    settings.ftpLogin = "branch";
    settings.ftpPassBox = "wrong-pass";
    SendLog log;

    auto delivered = FtpChannel(settings, kCodec)
                         .deliver(log, test::FolderFilesOf({queued("F1.txt", "x")}), nullptr);
    auto tested = FtpConnectionCheck(settings, kCodec).run();

    ASSERT_TRUE(delivered);
    EXPECT_FALSE(*delivered);
    const std::string refusal = "FTP " + server.address() +
                                " (логин 'branch'): Сервер отказал во входе (ответ сервера: 530 "
                                "This FTP server is anonymous only.)";
    // The refusal is the only line: no file is reported as started and no second attempt is
    // logged.
    EXPECT_THAT(log.lines(), ElementsAre(refusal));
    // Compares the expected object itself with the text, so it also fails if run() returned an
    // error instead of a message.
    EXPECT_EQ(tested, refusal);
    // There is no PASS, so the password must not be sent after the refusal. With TLS the list
    // becomes AUTH TLS, USER branch, QUIT.
    std::vector<std::string> dialogue = {"USER branch", "QUIT"};
    if (GetParam().tls) dialogue.insert(dialogue.begin(), "AUTH TLS");
    // One dialogue for the delivery and one for the connection test, in that order: four commands
    // in clear text, six with TLS. A retry or an extra connection would lengthen the list.
    auto twice = dialogue;
    twice.insert(twice.end(), dialogue.begin(), dialogue.end());
    EXPECT_EQ(server.commands(), twice);
}

INSTANTIATE_TEST_SUITE_P(Servers, VsftpdTest,
                         ::testing::Values(ServerCase{"ClearText", false},
                                           ServerCase{"FtpsWithSessionReuse", true}),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace ferrybox
