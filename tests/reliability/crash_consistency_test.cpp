// Kills real one-shot passes at random moments (while they queue, mail, upload, archive or write
// their records) and checks after every kill that no dropped file was lost or corrupted. The
// servers read slowly, so that kills land in the middle of transfers.
//
// FERRYBOX_CRASH_KILLS sets how many kills must land (30 by default; 200 or more for the long
// run), FERRYBOX_CRASH_SEED repeats a run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>

#include "delivery_ledger.h"
#include "ftp_sink.h"
#include "program_folder_run.h"
#include "program_records_watch.h"
#include "settings/password_codec.h"
#include "sftp_sink.h"
#include "smtp_sink.h"

namespace ferrybox {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::IsEmpty;

// Bytes per second at which each server reads: a pass with a few hundred kilobytes queued then
// takes a good part of a second, most of it inside transfers.
constexpr char kServerRate[] = "1000000";
// New files are dropped only while fewer than this many wait, so a long run of kills cannot pile
// up a queue that no pass gets through.
constexpr std::size_t kMostWaiting = 6;

unsigned long environmentNumber(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoul(text, nullptr, 10);
}

std::string randomBytes(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(random());
    // Lines that would end the mail's DATA section if they went out unescaped.
    if (size > 16) bytes.replace(size / 2, 5, "\r\n.\r\n");
    return bytes;
}

std::size_t randomSize(std::mt19937& random) {
    int kind = std::uniform_int_distribution(0, 19)(random);
    if (kind == 0) return 0;
    if (kind < 8) return std::uniform_int_distribution<std::size_t>(1, 4'000)(random);
    if (kind < 17) return std::uniform_int_distribution<std::size_t>(10'000, 80'000)(random);
    return std::uniform_int_distribution<std::size_t>(150'000, 300'000)(random);
}

std::size_t countEntries(const std::filesystem::path& folder) {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error))
        ++count;
    return count;
}

std::filesystem::file_time_type changedAt(const std::filesystem::path& file) {
    std::error_code error;
    auto time = std::filesystem::last_write_time(file, error);
    return error ? std::filesystem::file_time_type::min() : time;
}

std::size_t countLines(const std::vector<std::string>& lines, std::string_view start) {
    return static_cast<std::size_t>(
        std::ranges::count_if(lines, [&](const auto& line) { return line.starts_with(start); }));
}

class CrashConsistencyTest : public ::testing::Test {
protected:
    // uploadUnderTemporaryNames: FTP/TempUpload on; overSftp: the FTP channel goes to sshd.
    explicit CrashConsistencyTest(bool uploadUnderTemporaryNames = false, bool overSftp = false)
        : m_temporaryNames(uploadUnderTemporaryNames),
          ftp(overSftp ? std::unique_ptr<test::UploadSink>(new test::SftpSink)
                       : std::unique_ptr<test::UploadSink>(
                             new test::FtpSink({"--throttle", kServerRate}))) {}

    // What the servers and folders show, to tell afterwards where in the pass a kill landed.
    struct Trace {
        std::size_t ftpCommands = 0;
        std::size_t ftpStors = 0;
        std::size_t ftpRenames = 0;
        std::size_t smtpCommands = 0;
        std::size_t smtpData = 0;
        std::size_t exported = 0;
        std::size_t queued = 0;
        std::size_t archived = 0;
        std::filesystem::file_time_type settingsChanged;
        std::filesystem::file_time_type logsChanged;
    };

    Trace trace() const {
        auto ftpCommands = ftp->commands();
        auto smtpCommands = smtp.commands();
        return Trace{
            ftpCommands.size(),
            countLines(ftpCommands, "STOR "),
            countLines(ftpCommands, "RNTO "),
            smtpCommands.size(),
            countLines(smtpCommands, "DATA"),
            countEntries(program.exportDir()),
            countEntries(program.queue("ForFTP")) + countEntries(program.queue("ForEmail")),
            countEntries(program.queue("Sents")),
            changedAt(program.programDir() / "data.ini"),
            changedAt(program.programDir() / "Logs")};
    }

    // The furthest step of the pass that left a trace before the kill.
    static std::string momentOf(const Trace& before, const Trace& after) {
        if (after.logsChanged != before.logsChanged) return "send log written, before the exit";
        if (after.archived != before.archived) return "archiving";
        if (after.ftpRenames != before.ftpRenames) return "FTP rename (RNTO sent)";
        if (after.ftpStors != before.ftpStors) return "FTP upload (STOR sent)";
        if (after.ftpCommands != before.ftpCommands) return "FTP session before STOR";
        if (after.smtpData != before.smtpData) return "mail DATA";
        if (after.smtpCommands != before.smtpCommands) return "mail session before DATA";
        if (after.settingsChanged != before.settingsChanged) return "data.ini written (Now, IS)";
        if (after.exported != before.exported || after.queued != before.queued) return "queueing";
        return "start-up";
    }

    std::vector<test::ProgramRecordsWatch::Key> settings() const {
        std::vector<test::ProgramRecordsWatch::Key> keys{
            {"GENERAL", "Dir", program.exportDir().string()},
            {"GENERAL", "TipUpload", "2"},
            {"GENERAL", "SettleSeconds", "0"},
            {"SMTP", "SERVER", smtp.address()},
            {"SMTP", "TO", "office@example.test"},
            {"SMTP", "FROM", "branch@example.test"},
            {"SMTP", "LOGIN", ""},
            {"SMTP", "SSL", "0"},
        };
        for (const auto& [name, value] : ftp->ftpKeys()) keys.push_back({"FTP", name, value});
        if (m_temporaryNames) keys.push_back({"FTP", "TempUpload", "1"});
        return keys;
    }

    // Runs passes, each killed at a random moment or left to end, until kills have landed; then
    // one clean pass, and the checks after each.
    void killRandomly(std::size_t kills);

    void TearDown() override {
        if (!HasFailure()) return;
        std::cout << "--- program output\n"
                  << program.errors() << "--- FTP server log\n"
                  << ftp->log() << "--- SMTP server log\n"
                  << smtp.log();
    }

    const bool m_temporaryNames;
    std::unique_ptr<test::UploadSink> ftp;
    test::SmtpSink smtp{{"--throttle", kServerRate}};
    test::ProgramFolderRun program;
    test::DeliveryLedger ledger{{program.exportDir(), program.queue("ForFTP"),
                                 program.queue("ForEmail"), program.queue("Sents"), ftp->root(),
                                 smtp.mailFolder(), m_temporaryNames ? ".part" : ""}};
    test::ProgramRecordsWatch records{program.programDir(), settings()};
};

void CrashConsistencyTest::killRandomly(std::size_t kills) {
    const auto seed = environmentNumber("FERRYBOX_CRASH_SEED", std::random_device()());
    SCOPED_TRACE("FERRYBOX_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    records.writeSettings();
    ledger.drop("A0-not-taken.txt", "stays where it is", false);

    std::size_t landed = 0;
    std::size_t finished = 0;
    std::size_t leftovers = 0;
    std::size_t serial = 0;
    std::map<std::string, std::size_t> moments;
    // Kills are spread over the length of the last pass that ran to its end.
    auto passLength = Clock::duration(1s);
    const std::string letters = "ZFLEzfle";
    for (std::size_t round = 1; landed < kills && round <= kills * 4 + 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (ledger.droppedCount() < countEntries(program.queue("Sents")) + kMostWaiting) {
            for (int n = std::uniform_int_distribution(1, 3)(random); n > 0; --n) {
                std::string name = std::string(1, letters[random() % letters.size()]) +
                                   std::to_string(++serial) + ".dat";
                ledger.drop(name, randomBytes(random, randomSize(random)));
            }
        }

        auto before = trace();
        auto delay =
            std::uniform_int_distribution<Clock::rep>(0, passLength.count() * 6 / 5)(random);
        auto started = Clock::now();
        program.start();
        if (auto status = program.waitUntil(started + Clock::duration(delay))) {
            ASSERT_EQ(*status, 0) << program.errors();
            ++finished;
            passLength = std::max<Clock::duration>(Clock::now() - started, 20ms);
        } else if (program.kill()) {
            ++landed;
            ++moments[momentOf(before, trace())];
            leftovers += ledger.queueLeftovers();
            // Later kills reach further into the pass, so that the queue gets through now and
            // then and the late steps are hit as well.
            passLength = std::min<Clock::duration>(passLength * 5 / 4, 3s);
        } else {
            ++finished;
        }

        auto problems = ledger.checkInterim();
        auto recordProblems = records.check();
        problems.insert(problems.end(), recordProblems.begin(), recordProblems.end());
        ASSERT_THAT(problems, IsEmpty());
    }
    ASSERT_EQ(landed, kills) << "too few passes could be killed before they ended";

    // One pass with nothing in its way delivers everything that is still waiting.
    program.start();
    auto status = program.waitUntil(Clock::now() + 120s);
    ASSERT_TRUE(status.has_value()) << "the clean pass did not end";
    ASSERT_EQ(*status, 0) << program.errors();
    auto problems = ledger.checkFinal();
    auto recordProblems = records.check();
    problems.insert(problems.end(), recordProblems.begin(), recordProblems.end());
    EXPECT_THAT(problems, IsEmpty());

    std::cout << "kills " << landed << ", passes that ended first " << finished << ", files "
              << ledger.droppedCount() << ", repeated mail copies " << ledger.repeatedMailCopies()
              << ", kills that left a copy in a queue " << leftovers
              << ", data.ini/log temporaries left " << records.writeLeftovers() << "\n";
    for (const auto& [moment, count] : moments)
        std::cout << "  " << count << " x " << moment << "\n";
}

TEST_F(CrashConsistencyTest, KillsAtRandomMomentsNeitherLoseNorCorruptAFile) {
    killRandomly(environmentNumber("FERRYBOX_CRASH_KILLS", 30));
}

// Archiving then copies into the other file system instead of renaming.
TEST_F(CrashConsistencyTest, KillsWithTheArchiveOnAnotherFileSystem) {
    const std::filesystem::path other = "/dev/shm";
    struct stat here {
    }, there{};
    if (::stat(program.programDir().c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        GTEST_SKIP() << "no second file system at " << other;
    }
    std::string folder = (other / "ferrybox-sents-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    std::unique_ptr<std::string, void (*)(std::string*)> removeFolder(&folder, [](std::string* f) {
        std::error_code ignored;
        std::filesystem::remove_all(*f, ignored);
    });
    std::filesystem::create_directory_symlink(folder, program.queue("Sents"));

    killRandomly(environmentNumber("FERRYBOX_CRASH_KILLS", 30) / 3);
}

// Uploads go up under a temporary name and are renamed once whole: besides all of the above, the
// server never holds a partial file under its real name, whenever the pass was killed.
class TemporaryNameCrashTest : public CrashConsistencyTest {
protected:
    TemporaryNameCrashTest() : CrashConsistencyTest(true) {}
};

TEST_F(TemporaryNameCrashTest, KillsNeverLeaveAPartialFileUnderItsRealName) {
    killRandomly(environmentNumber("FERRYBOX_CRASH_KILLS", 30));
    EXPECT_THAT(ftp->commands(), ::testing::Contains(::testing::StartsWith("RNTO ")));
}

// The same over SFTP to OpenSSH's sshd, where the rename is a removal and a rename of its own.
// internal-sftp logs its requests only to syslog, so the trace tells sessions apart, not steps.
class SftpTemporaryNameCrashTest : public CrashConsistencyTest {
protected:
    SftpTemporaryNameCrashTest() : CrashConsistencyTest(true, true) {}

    void SetUp() override {
        if (!test::SftpSink::available()) GTEST_SKIP() << "needs root and /usr/sbin/sshd";
    }
};

TEST_F(SftpTemporaryNameCrashTest, KillsNeverLeaveAPartialFileUnderItsRealName) {
    killRandomly(environmentNumber("FERRYBOX_CRASH_KILLS", 30) / 3);
}

}  // namespace
}  // namespace ferrybox
