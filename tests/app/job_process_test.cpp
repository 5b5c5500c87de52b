// The tray program's network jobs, run in a process of the real executable.
#include "app/job_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "app/jobs/job_fields.h"
#include "app/working_dirs_setup.h"
#include "support/temp_dir.h"
#include "transfer/ftp/ftp_test_server.h"
#include "transfer/progress_sink.h"

namespace ferrybox {
namespace {

TEST(JobFields, AnyTextTravelsWholeOnOneLine) {
    // A typed backslash followed by t must not come back as a tab, so the backslash itself needs
    // escaping too. Empty fields have to survive as well, or those after them would shift.
    const std::vector<std::string> fields{
        "",  "plain", "tab\there", "two\r\nlines", "back\\slash", "\\t as typed", "Отчёт за день",
        "\\"};
    std::string line = JobFields::join(fields);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(JobFields::split(line), fields);
    // What no writer makes is read as it stands.
    EXPECT_EQ(JobFields::split("a\\qb\\"), std::vector<std::string>{"a\\qb\\"});
}

// A field lost on the way shows up in the comparison only if its value differs from the default,
// so a new setting should get such a value here too. The message and smtpPassBox also hold tabs,
// line breaks and a typed backslash, to take the escaping through a whole request.
LiveSettings everyFieldSet() {
    LiveSettings settings;
    settings.startWithSystem = true;
    settings.desktopShortcut = true;
    settings.exportDir = "/home/branch/export dir";
    settings.deliveryType = 2;
    settings.checkIntervalText = "x5";
    settings.reminderTime = TimeOfDay{9, 8, 7};
    settings.reminderIntervalText = "30";
    settings.reminderMessage = "Отправьте файлы!\r\n\tВторая строка \\n";
    settings.emailTo = "office@example.org";
    settings.emailFrom = "branch@example.org";
    settings.smtpServer = "127.0.0.1:2525";
    settings.smtpLogin = "branch";
    settings.smtpAuth = false;
    settings.smtpSsl = true;
    settings.smtpPassBox = "pa\tss";
    settings.smtpPassStored = "stored";
    settings.smtpCaFile = "/etc/ca.pem";
    settings.ftpServer = "127.0.0.1:2121";
    settings.ftpLogin = "ftp user";
    settings.ftpRemoteDir = "in box";
    settings.ftpPassive = false;
    settings.ftpPassBox = "/HIDE/";
    settings.ftpPassStored = "ftp-stored";
    settings.ftpTempUpload = true;
    settings.ftpTls = true;
    settings.ftpCaFile = "/etc/ftp-ca.pem";
    settings.settleSeconds = 7;
    return settings;
}

TEST(JobRequest, ComesBackWholeAndRefusesWhatItCannotRead) {
    JobRequest request;
    request.kind = JobKind::EmailTest;
    request.programDir = "/opt/ferry box";
    request.dirs = WorkingDirs{"/p/Logs", "/p/Sents", "/p/ForEmail", "/p/ForFtp"};
    request.settings = everyFieldSet();
    request.residentPid = 4242;
    EXPECT_EQ(JobRequest::decode(request.encode()), request);

    // Without folders the request must come back without folders, not with four empty paths.
    request.dirs.reset();
    EXPECT_EQ(JobRequest::decode(request.encode()), request);

    // A line it cannot read stops the job instead of running it with half the settings, and
    // the error does not repeat the line, which may hold a password.
    auto garbled = JobRequest::decode(request.encode() + "text\tftpPassBox\n");
    // The added line names a field but gives no value, and that alone makes the whole request
    // fail.
    ASSERT_FALSE(garbled);
    EXPECT_EQ(garbled.error().message.find("ftp-stored"), std::string::npos);
    EXPECT_FALSE(JobRequest::decode("program\t/p\n"));  // no kind
}

// Keeps each started file as one text, such as "FTP 1/2 F1.txt", but just the latest pair of byte
// counts.
struct RecordedProgress final : ProgressSink {
    void fileStarted(std::string_view channel, std::size_t index, std::size_t count,
                     const std::filesystem::path& file) override {
        files.push_back(std::string(channel) + " " + std::to_string(index) + "/" +
                        std::to_string(count) + " " + file.filename().string());
    }
    void bytesSent(std::uint64_t sentSoFar, std::uint64_t total) override {
        lastBytes = {sentSoFar, total};
    }
    std::vector<std::string> files;
    std::pair<std::uint64_t, std::uint64_t> lastBytes{0, 0};
};

// Starts jobs with the real executable on a fresh program folder. The JobProcess is built from the
// path before the constructor body makes that folder, so nothing may be started before the body is
// done.
class JobProcessTest : public ::testing::Test {
protected:
    JobProcessTest() {
        std::filesystem::create_directory(program);
        std::filesystem::create_directory(exportDir);
        EXPECT_TRUE(CreateWorkingDirs(dirs));
        test::writeFile(program / "data.ini", "[GENERAL]\r\nSettleSeconds=0\r\n");
    }

    test::TempDir root;
    std::filesystem::path program = root / "prog";
    std::filesystem::path exportDir = root / "export";
    WorkingDirs dirs = WorkingDirsIn(program);
    JobProcess jobs{FERRYBOX_BINARY, program};
};

TEST_F(JobProcessTest, DeliversOverFtpAndReportsProgressOnTheWay) {
    test::FtpTestServer server;
    std::filesystem::create_directory(server.root() / "in");
    // The server supplies the connection settings, and the remote folder "in" they name was made
    // just above. The lines that follow add what a pass needs besides.
    LiveSettings settings = server.settings("in");
    settings.deliveryType = 1;
    settings.exportDir = exportDir.string();
    settings.settleSeconds = 0;
    test::writeFile(exportDir / "F1.txt", "first file");
    test::writeFile(exportDir / "L2.txt", std::string(200000, 'x'));
    RecordedProgress progress;

    auto result = jobs.sendCycle(settings, dirs, &progress);

    ASSERT_TRUE(result) << result.error().message << server.log();
    EXPECT_FALSE(result->statusText.empty());
    EXPECT_EQ(test::readFile(server.root() / "in" / "F1.txt"), "first file");
    EXPECT_EQ(std::filesystem::file_size(server.root() / "in" / "L2.txt"), 200000u);
    // The index counts from 1 and the total covers the whole queue, so the two files must be
    // reported as 1/2 and 2/2, in name order.
    EXPECT_EQ(progress.files, (std::vector<std::string>{"FTP 1/2 F1.txt", "FTP 2/2 L2.txt"}));
    // The last report has to show the file as fully sent.
    EXPECT_EQ(progress.lastBytes.first, progress.lastBytes.second);
    EXPECT_TRUE(std::filesystem::exists(dirs.sents / "F1.txt"));
}

TEST_F(JobProcessTest, APassThatCannotStartItsWorkSaysWhyToTheTrayProgram) {
    LiveSettings settings;
    settings.deliveryType = 1;
    settings.exportDir = (root / "gone").string();
    settings.settleSeconds = 0;

    auto result = jobs.sendCycle(settings, dirs, nullptr);

    // A missing export folder does not make the job fail: the call succeeds, and the reason
    // travels in stopReason. An error in the result is kept for a job process that gave no answer.
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->stopReason, "Директория " + settings.exportDir + " не существует!");

    settings.exportDir = exportDir.string();
    // The folder now exists but is empty, so nothing has to be sent and the settings can do
    // without a server. The empty stopReason shows that the earlier text came from the missing
    // folder.
    auto ran = jobs.sendCycle(settings, dirs, nullptr);
    ASSERT_TRUE(ran) << ran.error().message;
    EXPECT_EQ(ran->stopReason, "");
}

TEST_F(JobProcessTest, ConnectionTestsAnswerFromTheJobProcess) {
    test::FtpTestServer server;
    std::filesystem::create_directory(server.root() / "in");
    // A connection test returns a report and not an expected, so a failure can be told just by its
    // text and by inErrorBox.
    ConnectionTestReport passed = jobs.ftpTest(server.settings("in"));
    EXPECT_EQ(passed.text, "Все Ок!");
    EXPECT_FALSE(passed.inErrorBox);

    // A refused login is a failure, shown with the error icon like the e-mail test's.
    LiveSettings wrongLogin = server.settings("in");
    wrongLogin.ftpLogin = "nobody";
    ConnectionTestReport failed = jobs.ftpTest(wrongLogin);
    EXPECT_TRUE(failed.inErrorBox) << failed.text;
    EXPECT_NE(failed.text, "Все Ок!");

    LiveSettings nobody;
    nobody.exportDir = exportDir.string();
    // Nothing listens on this port, so the connection is refused and no mail server is needed.
    nobody.smtpServer = "127.0.0.1:" + std::to_string(test::closedPort());
    ConnectionTestReport refused = jobs.emailTest(nobody);
    EXPECT_TRUE(refused.inErrorBox) << refused.text;
    EXPECT_FALSE(refused.text.empty());
}

TEST_F(JobProcessTest, TheUpdateCheckRunsAndLogsInTheJobProcess) {
    // This build names no update site, so the check finds nothing and hands nothing over.
    auto handedOver = jobs.checkForUpdate();
    ASSERT_TRUE(handedOver) << handedOver.error().message;
    EXPECT_FALSE(*handedOver);
    std::string log;
    // The text of all files in Temp is joined, so the test does not depend on the name of the log
    // file. The search text is spelled as the program writes it.
    for (const auto& entry : std::filesystem::directory_iterator(program / "Temp")) {
        log += test::readFile(entry.path());
    }
    EXPECT_NE(log.find("Checked update programm"), std::string::npos) << log;
}

TEST_F(JobProcessTest, AStoppedConnectionTestEndsItsProcess) {
    // A job process that never answers, as one waiting on a silent server.
    auto started = root / "started";
    auto silent = root / "silent.sh";
    // The marker file tells the test that the process is running. exec puts sleep in place of the
    // shell, so the signal hits the sleeping process itself and no child is left behind. Should
    // the stop fail, the sleep still ends after 600 seconds.
    test::writeFile(silent, "#!/bin/sh\ntouch '" + started.string() + "'\nexec sleep 600\n");
    ::chmod(silent.c_str(), 0700);
    JobProcess hanging(silent, program);
    ProcessStopper stopper;
    // emailTest blocks the test's own thread, so the stop has to come from another one. It waits
    // for the marker file, which makes sure that a running process is stopped.
    std::thread cancel([&] {
        while (!std::filesystem::exists(started)) std::this_thread::yield();
        stopper.stop();
    });
    ConnectionTestReport report = hanging.emailTest(LiveSettings{}, &stopper);
    cancel.join();
    EXPECT_TRUE(report.inErrorBox);
    // Signal 9 is SIGKILL, so the process gets no chance to answer, and the report must say how it
    // ended.
    EXPECT_NE(report.text.find("прерван сигналом 9"), std::string::npos) << report.text;

    // A stop that came before the process started ends it as soon as it starts.
    ConnectionTestReport early = hanging.ftpTest(LiveSettings{}, &stopper);
    // The stopper is the one already used above and stays stopped, so a second job given the same
    // one is ended too.
    EXPECT_NE(early.text.find("прерван сигналом 9"), std::string::npos) << early.text;
}

TEST_F(JobProcessTest, AJobProcessThatGivesNoResultIsAnErrorNotACrash) {
    auto killer = root / "killer.sh";
    // The shell kills itself: $$ is its own process number. The job thus ends by a signal without
    // having written a line.
    test::writeFile(killer, "#!/bin/sh\nkill -KILL $$\n");
    ::chmod(killer.c_str(), 0700);
    struct Case {
        std::filesystem::path executable;
        std::string expected;
    };
    // Three ways to give no result: a normal exit without a message, death by a signal, and a
    // program that cannot be started. Exit code 0 alone does not count as success.
    const Case cases[] = {
        {"/bin/true", "завершился с кодом 0, не вернув результата"},
        {killer, "прерван сигналом 9"},
        {root / "missing", "Не удается запустить"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable.string());
        test::writeFile(exportDir / "F1.txt", "kept");
        JobProcess broken(c.executable, program);
        LiveSettings settings;
        settings.exportDir = exportDir.string();
        auto result = broken.sendCycle(settings, dirs, nullptr);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, AppError::Kind::JobProcess);
        EXPECT_NE(result.error().message.find(c.expected), std::string::npos)
            << result.error().message;
        // The file must survive a broken job, so it can still go with a later pass.
        EXPECT_EQ(test::readFile(exportDir / "F1.txt"), "kept");
        // The same broken executable is tried through a connection test, which has no error value
        // and must show the failure in its report.
        EXPECT_TRUE(broken.ftpTest(settings).inErrorBox);
    }
}

}  // namespace
}  // namespace ferrybox
