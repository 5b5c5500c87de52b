// The real executable, started the way cron or ssh start it: no display, one pass.
#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "platform/system_clock.h"
#include "platform/text_file.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

class BinaryTest : public ::testing::Test {
protected:
    BinaryTest() {
        for (const auto& folder : {home, program, exportDir, runtime}) {
            std::filesystem::create_directory(folder);
        }
        std::filesystem::copy_file(FERRYBOX_BINARY, program / "ferrybox");
    }

    std::vector<std::string> environment() const {
        return {"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                "PATH=/usr/bin:/bin"};
    }

    void writeSettings(const std::string& extra = "") {
        test::writeFile(program / "data.ini", "[GENERAL]\r\nDir=" + exportDir.string() +
                                                  "\r\nTipUpload=1\r\nSettleSeconds=0\r\n[FTP]\r\nServer=127.0.0.1:1\r\n" +
                                                  extra);
    }

    test::TempDir root;
    std::filesystem::path home = root / "home";
    std::filesystem::path program = root / "prog";
    std::filesystem::path exportDir = root / "export";
    std::filesystem::path runtime = root / "run";
};

TEST_F(BinaryTest, OneShotRunQueuesTheNewFilesAndRecordsTheDay) {
    writeSettings();
    test::writeFile(exportDir / "F1.txt", "one");
    test::writeFile(exportDir / "z2.dbf", "two");
    test::writeFile(exportDir / "A3.txt", "stays");
    auto before = SystemClock().now().date;

    auto outcome = test::runProgram(program / "ferrybox", {}, environment(), root.path());

    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    auto today = SystemClock().now().date;
    EXPECT_EQ(test::readFile(program / "ForFTP" / "F1.txt"), "one");
    EXPECT_EQ(test::readFile(program / "ForFTP" / "z2.dbf"), "two");
    EXPECT_TRUE(std::filesystem::exists(exportDir / "A3.txt"));
    EXPECT_FALSE(std::filesystem::exists(exportDir / "F1.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(program / "ForEmail"));
    EXPECT_TRUE(std::filesystem::is_empty(program / "Sents"));

    auto logFile = program / "Logs" / (formatLogDate(before) + ".txt");
    ASSERT_TRUE(std::filesystem::exists(logFile));
    auto log = *TextFile::readLines(logFile);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "--------------------------");
    EXPECT_TRUE(log[1].ends_with(" Отправка файлов.")) << log[1];
    EXPECT_EQ(log[2], "Есть файлы на доотправку на FTP.");
    // Nothing listens on the FTP port: the queue waits for the next pass.
    EXPECT_TRUE(log[3].starts_with("Cannot connect to the FTP server 127.0.0.1:1")) << log[3];
    EXPECT_TRUE(log[4].ends_with(" Отправка файлов завершена.")) << log[4];
    auto settings = test::readFile(program / "data.ini");
    EXPECT_NE(settings.find("Now=" + formatDate(today) + "\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("IS=1\r\n"), std::string::npos) << settings;
}

TEST_F(BinaryTest, TheHomeVariableNamesTheProgramFolder) {
    writeSettings();
    test::writeFile(exportDir / "E1.txt", "e");
    auto variables = environment();
    variables.push_back("FERRYBOX_HOME=" + program.string());

    auto outcome = test::runProgram(FERRYBOX_BINARY, {}, variables, root.path());

    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    EXPECT_TRUE(std::filesystem::exists(program / "ForFTP" / "E1.txt"));
}

TEST_F(BinaryTest, WithoutADisplayOnlyTheOneShotRunWorks) {
    struct Case {
        bool settingsFile;
        std::vector<std::string> arguments;
        bool sentsBlocked;
        int exitStatus;
        std::string errors;
    };
    const Case cases[] = {
        {true, {"/setup"}, false, 2, "one-shot"},
        {false, {}, false, 2, "one-shot"},
        {true, {}, true, 1, "Cannot create " + (program / "Sents").string() + " directory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errors);
        std::filesystem::remove_all(program / "Sents");
        std::filesystem::remove(program / "data.ini");
        if (c.settingsFile) writeSettings();
        if (c.sentsBlocked) test::writeFile(program / "Sents", "");

        auto outcome = test::runProgram(program / "ferrybox", c.arguments, environment(), root.path());

        EXPECT_EQ(outcome.exitStatus, c.exitStatus);
        EXPECT_NE(outcome.errors.find(c.errors), std::string::npos) << outcome.errors;
    }
}

}  // namespace
}  // namespace ferrybox
