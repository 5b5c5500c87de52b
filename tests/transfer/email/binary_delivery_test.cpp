// The real executable, one pass without a display, delivering to real FTP and SMTP servers on
// 127.0.0.1: the queues, the archive and the send log as a user finds them afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "../ftp/ftp_test_server.h"
#include "app/exit_status.h"
#include "platform/date_time.h"
#include "platform/system_clock.h"
#include "platform/text_file.h"
#include "settings/password_codec.h"
#include "smtp_test_server.h"
#include "support/folder_names.h"
#include "support/program_run.h"
#include "support/random_bytes.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace ferrybox {
namespace {

using test::namesIn;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

struct TypeCase {
    friend void PrintTo(const TypeCase& row, std::ostream* out) { *out << row.name; }
    const char* name;
    int deliveryType;
    bool mailed;
    // FTPS with the test CA, and uploads under temporary names.
    bool securedFtp = false;
};

// One pass of the real program without a display, its home and program folder under root.
test::ProgramOutput runOnePass(const test::TempDir& root, const std::filesystem::path& program) {
    for (const auto& folder : {root / "home", root / "run"})
        std::filesystem::create_directories(folder);
    return test::runProgram(
        FERRYBOX_BINARY, {},
        {"HOME=" + (root / "home").string(), "XDG_RUNTIME_DIR=" + (root / "run").string(),
         "PATH=/usr/bin:/bin", "FERRYBOX_HOME=" + program.string()},
        root.path());
}

class BinaryDelivery : public ::testing::TestWithParam<TypeCase> {
protected:
    void writeSettings(int deliveryType) {
        PasswordCodec codec;
        auto ini = "[GENERAL]\r\nDir=" + m_export.string() +
                   "\r\nTipUpload=" + std::to_string(deliveryType) +
                   "\r\nSettleSeconds=0\r\n"
                   "[SMTP]\r\nSERVER=" +
                   m_mail.address() +
                   "\r\nFROM=branch@example.test\r\nTO=office@example.test\r\nLOGIN=user\r\n"
                   "AU=1\r\nSSL=0\r\nPASSWORD=" +
                   codec.encode("secret") + "\r\n[FTP]\r\nServer=" + m_ftp.address() +
                   "\r\nLogin=" + test::FtpTestServer::kUser +
                   "\r\nRemoutDir=in\r\nPassMode=1\r\n"
                   "PASSWORD=" +
                   codec.encode(test::FtpTestServer::kPassword) + "\r\n";
        if (GetParam().securedFtp)
            ini += "TLS=1\r\nTempUpload=1\r\nCAFILE=" +
                   test::TestCertificates::get().file("ca.pem").string() + "\r\n";
        test::writeFile(m_program / "data.ini", ini);
    }

    test::TempDir m_root;
    std::filesystem::path m_program = m_root / "prog";
    std::filesystem::path m_export = m_root / "export";
    test::FtpTestServer m_ftp{GetParam().securedFtp ? test::FtpTestServerOptions().withTls()
                                                    : test::FtpTestServerOptions()};
    test::SmtpTestServer m_mail;
};

TEST_P(BinaryDelivery, DeliversArchivesAndLogsTheWholePass) {
    const auto& row = GetParam();
    for (const auto& folder : {m_program, m_export, m_root / "home", m_root / "run"})
        std::filesystem::create_directories(folder);
    std::filesystem::create_directories(m_ftp.root() / "in");
    writeSettings(row.deliveryType);
    std::string dbf = test::randomBytes(300000, 7) + "\r\n\r\n";
    const std::vector<std::pair<std::string, std::string>> dropped = {{"F1.dbf", dbf},
                                                                      {"z2.txt", "line\r\n"}};
    for (const auto& [name, bytes] : dropped) test::writeFile(m_export / name, bytes);
    auto day = SystemClock().now().date;

    auto run = runOnePass(m_root, m_program);

    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    auto log = *TextFile::readLines(m_program / "Logs" / (formatLogDate(day) + ".txt"));
    for (const auto& [name, bytes] : dropped) {
        EXPECT_EQ(test::readFile(m_ftp.root() / "in" / name), bytes) << name;
        EXPECT_EQ(test::readFile(m_program / "Sents" / name), bytes) << name;
    }
    EXPECT_THAT(namesIn(m_program / "ForFTP"), IsEmpty());
    EXPECT_THAT(namesIn(m_program / "ForEmail"), IsEmpty());
    EXPECT_THAT(namesIn(m_export), IsEmpty());
    if (row.securedFtp) {
        EXPECT_THAT(m_ftp.commands(), Contains("AUTH TLS"));
        EXPECT_THAT(m_ftp.commands(), Contains("STOR F1.dbf.part"));
        EXPECT_THAT(m_ftp.commands(), Contains("RNTO F1.dbf"));
        EXPECT_THAT(namesIn(m_ftp.root() / "in"), ElementsAre("F1.dbf", "z2.txt"));
    } else {
        EXPECT_THAT(m_ftp.commands(), Contains("STOR F1.dbf"));
    }

    auto messages = m_mail.messages();
    if (!row.mailed) {
        EXPECT_THAT(messages, IsEmpty());
        return;
    }
    ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(log);
    auto message = test::readMessage(messages[0], m_root.path());
    EXPECT_THAT(message.attachmentNames, ElementsAre("F1.dbf", "z2.txt"));
    for (std::size_t i = 0; i < dropped.size(); ++i)
        EXPECT_EQ(message.attachmentBytes.at(i), dropped[i].second) << dropped[i].first;
    // Each message's files reach the archive as soon as the server has taken it, before the FTP
    // queue goes; each FTP copy, the same file from this pass, is then dropped without a line.
    for (const auto& [name, bytes] : dropped) {
        EXPECT_THAT(log, Not(Contains(StartsWith("Не удалось переместить файл " + name + " в "))))
            << ::testing::PrintToString(log);
    }
}

// A file name that is no UTF-8, as a Windows-1251 name copied onto a Linux disk, is named in the
// mail in that code page, so the reader shows the name and not replacement characters.
TEST(BinaryMailNames, AWindows1251NameIsMailedInItsOwnCharset) {
    test::TempDir root;
    auto program = root / "prog";
    auto exportDir = root / "export";
    test::SmtpTestServer mail;
    for (const auto& folder : {program, exportDir}) std::filesystem::create_directories(folder);
    PasswordCodec codec;
    test::writeFile(program / "data.ini",
                    "[GENERAL]\r\nDir=" + exportDir.string() +
                        "\r\nTipUpload=0\r\nSettleSeconds=0\r\n[SMTP]\r\nSERVER=" + mail.address() +
                        "\r\nFROM=branch@example.test\r\nTO=office@example.test\r\nLOGIN=user"
                        "\r\nAU=1\r\nSSL=0\r\nPASSWORD=" +
                        codec.encode("secret") + "\r\n");
    test::writeFile(exportDir / "F\xcb\xe5\xf1.dbf", "ledger\r\n");

    auto run = runOnePass(root, program);

    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    auto messages = mail.messages();
    ASSERT_EQ(messages.size(), 1u);
    auto message = test::readMessage(messages[0], root.path());
    EXPECT_THAT(message.attachmentNames, ElementsAre("FЛес.dbf"));
    EXPECT_THAT(message.attachmentBytes, ElementsAre("ledger\r\n"));
}

struct SplitCase {
    friend void PrintTo(const SplitCase& row, std::ostream* out) { *out << row.name; }
    const char* name;
    std::vector<std::string> serverOptions;
    bool allAccepted;
};

// A queue over the server's SIZE limit, one file too large for any message: the real program,
// a real server, and what the queue, the archive and the log hold afterwards.
class BinarySplitDelivery : public ::testing::TestWithParam<SplitCase> {
protected:
    test::TempDir m_root;
    std::filesystem::path m_program = m_root / "prog";
    std::filesystem::path m_export = m_root / "export";
    test::SmtpTestServer m_mail{GetParam().serverOptions};
};

TEST_P(BinarySplitDelivery, ArchivesEachMessageAsTheServerTakesItAndKeepsTheRest) {
    const auto& row = GetParam();
    for (const auto& folder : {m_program, m_export, m_root / "home", m_root / "run"})
        std::filesystem::create_directories(folder);
    PasswordCodec codec;
    test::writeFile(
        m_program / "data.ini",
        "[GENERAL]\r\nDir=" + m_export.string() +
            "\r\nTipUpload=0\r\nSettleSeconds=0\r\n[SMTP]\r\nSERVER=" + m_mail.address() +
            "\r\nFROM=branch@example.test\r\nTO=office@example.test\r\n"
            "LOGIN=user\r\nAU=1\r\nSSL=0\r\nPASSWORD=" +
            codec.encode("secret") + "\r\n");
    std::mt19937 random(11);
    std::map<std::string, std::string> dropped;
    for (int i = 0; i < 10; ++i) {
        std::string bytes(i == 6 ? 90000 : 20000, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(random());
        dropped["F" + std::to_string(i) + ".bin"] = bytes;
    }
    for (const auto& [name, bytes] : dropped) test::writeFile(m_export / name, bytes);
    auto day = SystemClock().now().date;

    auto run = runOnePass(m_root, m_program);

    // The file that cannot go makes it a failed delivery, whatever went out.
    ASSERT_EQ(run.exitStatus, ExitStatus::kChannelFailed) << run.errors;
    auto log = *TextFile::readLines(m_program / "Logs" / (formatLogDate(day) + ".txt"));
    SCOPED_TRACE(::testing::PrintToString(log));
    // What reached the server is exactly what the archive holds, byte for byte.
    std::vector<std::string> mailed;
    for (const auto& stored : m_mail.messages()) {
        auto message = test::readMessage(stored, m_root / stored.stem());
        for (std::size_t i = 0; i < message.attachmentNames.size(); ++i) {
            const auto& name = message.attachmentNames[i];
            mailed.push_back(name);
            EXPECT_EQ(message.attachmentBytes[i], dropped.at(name)) << name;
            EXPECT_EQ(test::readFile(m_program / "Sents" / name), dropped.at(name)) << name;
        }
    }
    std::ranges::sort(mailed);
    EXPECT_EQ(namesIn(m_program / "Sents"), mailed);
    // The file too large for any message stays queued, with its size and the server's limit.
    auto queued = namesIn(m_program / "ForEmail");
    EXPECT_THAT(queued, Contains("F6.bin"));
    EXPECT_EQ(queued.size() + mailed.size(), dropped.size());
    EXPECT_THAT(log,
                Contains(AllOf(StartsWith("Файл " + (m_program / "ForEmail" / "F6.bin").string() +
                                          " (90000 байт) не отправлен"),
                               HasSubstr("не больше 100000 байт"))));
    if (row.allAccepted) {
        EXPECT_GE(m_mail.messages().size(), 3u);
        EXPECT_EQ(queued, std::vector<std::string>{"F6.bin"});
    } else {
        EXPECT_EQ(m_mail.messages().size(), 1u);
        EXPECT_THAT(log, Contains(HasSubstr("451")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, BinarySplitDelivery,
    ::testing::Values(SplitCase{"AllMessagesAccepted", {"--size-limit", "100000"}, true},
                      SplitCase{"OnlyTheFirstMessageAccepted",
                                {"--size-limit", "100000", "--accept-messages", "1"},
                                false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

INSTANTIATE_TEST_SUITE_P(Types, BinaryDelivery,
                         ::testing::Values(TypeCase{"Ftp", 1, false},
                                           TypeCase{"FtpAndEmail", 2, true},
                                           TypeCase{"FtpsUnderTemporaryNames", 1, false, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace ferrybox
