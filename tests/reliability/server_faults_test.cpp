// A server that fails in the middle of a send cycle: the channel answers false with the reason
// in the send log, its queue stays as it was, and the first cycle after the server is back
// delivers the whole queue once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <optional>

#include "ftp_sink.h"
#include "mail_attachments.h"
#include "platform/date_time.h"
#include "platform/system_clock.h"
#include "platform/text_file.h"
#include "settings/password_codec.h"
#include "smtp_sink.h"
#include "support/folder_names.h"
#include "support/random_bytes.h"
#include "support/temp_dir.h"
#include "transfer/email/email_channel.h"
#include "transfer/ftp/ftp_channel.h"
#include "transfer/send_cycle.h"

namespace ferrybox {
namespace {

using test::namesIn;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAreArray;

// settingsFor() encodes the FTP password with this codec and runCycle() hands the same one to both
// channels, so the stored form and its reader agree.
const PasswordCodec kCodec("Ab12Cd");
// A stalled data connection must not hold the test for the minute a real cycle waits.
const FtpLimits kLimits{std::chrono::seconds(5), std::chrono::seconds(1)};

enum class Channel { Ftp, Email };

// One failure to provoke. Only the options of the failing channel's server are used, while smtpTls
// holds for both cycles, because settingsFor() and healthySmtpOptions() read it from the
// parameter.
struct FaultCase {
    friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }
    std::string name;
    Channel failing;
    std::vector<std::string> ftpOptions = {};
    std::vector<std::string> smtpOptions = {};
    std::string logText;  // a pattern for the failure line in the send log
    bool smtpTls = false;
};

// Holds the working folders and two healthy servers that live through both cycles of a test. The
// failing server belongs to the test body, which passes its address to runCycle() in place of a
// healthy one.
class ServerFaultTest : public ::testing::TestWithParam<FaultCase> {
protected:
    ServerFaultTest() {
        for (const auto& folder : {dirs.logs, dirs.sents, dirs.forEmail, dirs.forFtp, exportDir})
            std::filesystem::create_directory(folder);
    }

    // Prints the logs only for a failed test. The failing server is already gone by now, so its
    // log comes from the copy in m_faulty.
    void TearDown() override {
        if (!HasFailure()) return;
        std::cout << "--- send log\n";
        for (const auto& line : logLines()) std::cout << line << "\n";
        if (m_faulty) std::cout << "--- log of the failing server\n" << *m_faulty;
        std::cout << "--- FTP server log\n" << ftp.log() << "--- SMTP server log\n" << smtp.log();
    }

    LiveSettings settingsFor(const std::string& ftpAddress, const std::string& smtpAddress) const {
        LiveSettings settings;
        settings.exportDir = exportDir.string();
        // With this type one cycle serves both channels, so the healthy channel delivers while the
        // other one fails.
        settings.deliveryType = 2;
        settings.smtpServer = smtpAddress;
        settings.emailFrom = "branch@example.test";
        settings.emailTo = "office@example.test";
        settings.smtpSsl = GetParam().smtpTls;
        // The certificates are made for the test run, so the client needs their own CA file to
        // accept the server.
        if (settings.smtpSsl) settings.smtpCaFile = test::testCertificate("ca.pem").string();
        settings.ftpServer = ftpAddress;
        settings.ftpLogin = test::FtpSink::kUser;
        settings.ftpPassStored = kCodec.encode(test::FtpSink::kPassword);
        settings.ftpPassBox = kPasswordPlaceholder;
        settings.ftpRemoteDir = "/";
        return settings;
    }

    // Settings and channels are built anew for each call. The second cycle therefore knows about
    // the unsent files only from the queue folders on disk, as a new start of the program would.
    std::string runCycle(const std::string& ftpAddress, const std::string& smtpAddress) {
        auto settings = settingsFor(ftpAddress, smtpAddress);
        EmailChannel email(settings, kCodec);
        FtpChannel ftpChannel(settings, kCodec, kLimits);
        auto status = SendCycle({.dirs = dirs,
                                 .exportDir = settings.exportDir,
                                 .deliveryType = static_cast<DeliveryType>(settings.deliveryType),
                                 .emailChannel = &email,
                                 .ftpChannel = &ftpChannel,
                                 .clock = clock,
                                 .settleInterval = std::chrono::milliseconds(0)})
                          .run();
        // A failed channel is not an error of run(): the status text still comes back and names
        // the failure. After a real error the empty string lets the test go on to its other
        // checks.
        EXPECT_TRUE(status.has_value()) << status.error().message;
        return status.value_or("");
    }

    // Joins the lines of all files in Logs. The directory order is unspecified, so a caller may
    // search the result but not rely on the order between files. A file that cannot be read adds
    // nothing.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : std::filesystem::directory_iterator(dirs.logs)) {
            auto read = TextFile::readLines(entry.path());
            if (read) lines.insert(lines.end(), read->begin(), read->end());
        }
        return lines;
    }

    // Called while the smtp member is being initialised, before the constructor body runs. It
    // gives the healthy server TLS exactly when the settings ask for it, otherwise the recovery
    // cycle could not connect.
    static std::vector<std::string> healthySmtpOptions() {
        if (!GetParam().smtpTls) return {};
        return {"--cert", test::testCertificate("localhost.pem").string(), "--key",
                test::testCertificate("localhost.key").string()};
    }

    // Declared first because the paths below are built from it, and members are initialised in the
    // order of declaration.
    test::TempDir root;
    WorkingDirs dirs{root / "Logs", root / "Sents", root / "ForEmail", root / "ForFTP"};
    std::filesystem::path exportDir = root / "export";
    SystemClock clock;
    // The servers that work; the failing one stands in for one of them in the first cycle.
    test::FtpSink ftp;
    test::SmtpSink smtp{healthySmtpOptions()};
    // Empty until the first cycle is over.
    std::optional<std::string> m_faulty;  // the failing server's log
};

// Runs one cycle with a failing server and one with healthy servers, over the same folders. The
// first must leave the queue complete, the second must empty it without sending anything twice.
TEST_P(ServerFaultTest, FailsKeepsTheQueueAndDeliversItOnceAfterRecovery) {
    const auto& fault = GetParam();
    // The FTP faults are tied to Z2.bin alone, so F1.txt shows what happens to its neighbour. The
    // 200,000 bytes are far more than the 4000 given to --cut-data-after, so that cut falls inside
    // the message.
    const std::map<std::string, std::string> files{{"F1.txt", "first file\r\n"},
                                                   {"Z2.bin", test::randomBytes(200'000, 2)}};
    for (const auto& [name, bytes] : files) test::writeFile(exportDir / name, bytes);
    const bool ftpFails = fault.failing == Channel::Ftp;
    const auto failedQueue = ftpFails ? dirs.forFtp : dirs.forEmail;

    std::string status;
    if (ftpFails) {
        test::FtpSink failing(fault.ftpOptions);
        status = runCycle(failing.address(), smtp.address());
        // Copied before the block ends, because the server and its log go with it.
        m_faulty = failing.log();
    } else {
        test::SmtpSink failing(fault.smtpOptions);
        status = runCycle(ftp.address(), failing.address());
        m_faulty = failing.log();
    }

    EXPECT_THAT(status, HasSubstr(ftpFails ? " Не удачная попытка выгрузки на FTP."
                                           : " Не удачная попытка отправки на Email."));
    // The text is a regular expression that may match anywhere in a line, which is why the rows
    // escape parentheses and use | between alternatives.
    EXPECT_THAT(logLines(), Contains(ContainsRegex(fault.logText)));
    // Both names must still be there, even where the server refused only Z2.bin: a failed cycle
    // keeps the queue whole.
    EXPECT_THAT(namesIn(failedQueue), UnorderedElementsAreArray({"F1.txt", "Z2.bin"}));
    for (const auto& [name, bytes] : files) EXPECT_EQ(test::readFile(failedQueue / name), bytes);

    // The server is back; the first cycle after that sends the kept queue once.
    status = runCycle(ftp.address(), smtp.address());

    EXPECT_THAT(status, HasSubstr(ftpFails ? " Отправка файлов на FTP завершена."
                                           : " Отправка файлов на Email завершена."));
    EXPECT_THAT(status, Not(HasSubstr("Не удачная")));
    // Both queues are checked, so the channel that worked in the first cycle must not have kept or
    // regained files either.
    EXPECT_THAT(namesIn(dirs.forFtp), IsEmpty());
    EXPECT_THAT(namesIn(dirs.forEmail), IsEmpty());
    for (const auto& [name, bytes] : files) EXPECT_EQ(test::readFile(dirs.sents / name), bytes);
    if (ftpFails) {
        for (const auto& [name, bytes] : files) {
            // The first cycle uploaded to the failing server, so this healthy one has seen only
            // the second cycle, and a count of 2 would mean a repeated upload.
            EXPECT_EQ(ftp.storCount(name), 1) << name;
            EXPECT_EQ(test::readFile(ftp.root() / name), bytes) << name;
        }
    } else {
        auto attachments = test::readMailAttachments(smtp.mailFolder());
        // Each expected entry starts with 0001.eml, so both files must arrive in one message. A
        // second message would add entries under another name and break the match.
        std::vector<std::string> received, expected;
        for (const auto& attachment : attachments)
            received.push_back(attachment.message + " " + attachment.name + " " +
                               attachment.sha256);
        for (const auto& [name, bytes] : files)
            expected.push_back("0001.eml " + name + " " + test::sha256Hex(bytes));
        EXPECT_THAT(received, UnorderedElementsAreArray(expected));
    }
}

// The stall row expects "1 с" in the log, which is the one-second value in kLimits, so the two
// have to change together. Each name becomes part of a test name.
const std::vector<FaultCase> kFaults{
    {.name = "FtpServerStopsMidUpload",
     .failing = Channel::Ftp,
     .ftpOptions = {"--exit-during-stor", "Z2.bin"},
     .logText = "STOR Z2.bin: сервер закрыл соединение"},
    {.name = "FtpStorRefused",
     .failing = Channel::Ftp,
     .ftpOptions = {"--refuse-stor", "Z2.bin"},
     .logText = "STOR Z2.bin: 550 Permission denied"},
    {.name = "FtpDataConnectionStalls",
     .failing = Channel::Ftp,
     .ftpOptions = {"--stall-stor", "Z2.bin"},
     .logText = "STOR Z2.bin: сервер не ответил за 1 с"},
    {.name = "SmtpGreeting421",
     .failing = Channel::Email,
     .smtpOptions = {"--fail", "greeting=421 4.3.2 Service not available"},
     .logText = "421 4.3.2 Service not available"},
    {.name = "SmtpRcpt452",
     .failing = Channel::Email,
     .smtpOptions = {"--fail", "rcpt=452 4.5.3 Too many recipients"},
     .logText = "\\(ответ сервера: 452 4.5.3 Too many recipients\\)"},
    {.name = "SmtpRcpt554",
     .failing = Channel::Email,
     .smtpOptions = {"--fail", "rcpt=554 5.7.1 Relay access denied"},
     .logText = "\\(ответ сервера: 554 5.7.1 Relay access denied\\)"},
    {.name = "SmtpDataCommand452",
     .failing = Channel::Email,
     .smtpOptions = {"--fail", "data=452 4.3.1 Insufficient system storage"},
     .logText = "\\(ответ сервера: 452 4.3.1 Insufficient system storage\\)"},
    {.name = "SmtpMessage554",
     .failing = Channel::Email,
     .smtpOptions = {"--fail", "message=554 5.6.0 Message rejected"},
     .logText = "554 5.6.0 Message rejected"},
    {.name = "SmtpConnectionCutDuringData",
     .failing = Channel::Email,
     .smtpOptions = {"--cut-data-after", "4000"},
     // Whether the cut meets the client still sending or already waiting for the reply.
     .logText = "Не удалось передать данные серверу|Не удалось получить ответ сервера"},
    {.name = "SmtpTlsHandshakeFails",
     .failing = Channel::Email,
     .smtpOptions = {"--break-tls"},
     // The garbage may reach the client as TLS or, read with the 220 answer, as a reply.
     .logText = "TLS|Не удалось получить ответ сервера|Сервер ответил не по протоколу",
     .smtpTls = true},
};

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Faults, ServerFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace ferrybox
