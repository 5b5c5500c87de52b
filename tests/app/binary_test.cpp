// The real executable, started the way cron or ssh start it: no display, one pass.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "build_config.h"
#include "platform/date_time.h"
#include "platform/desktop_module_name.h"
#include "platform/path_text.h"
#include "platform/system_clock.h"
#include "platform/text_file.h"
#include "settings/password_codec.h"
#include "support/command_output.h"
#include "support/immutable_flag.h"
#include "support/program_run.h"
#include "support/small_file_system.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

// Each test gets a fresh folder tree and judges the program from outside: by exit status, standard
// error and the files it leaves. The statuses expected here are 0 for a pass or answer without
// failure, 1 for a start-up error or a log that could not be kept, 2 for a window wanted without a
// display, 3 for a file not delivered or not queued, 4 for a pass that could not take new files
// and 64 for refused options.
class BinaryTest : public ::testing::Test {
protected:
    BinaryTest() {
        for (const auto& folder : {home, program, exportDir, runtime}) {
            std::filesystem::create_directory(folder);
        }
        // The copy makes the test's own folder the one beside the executable, so data.ini, the
        // queues and Logs land under root and not in the build tree.
        std::filesystem::copy_file(FERRYBOX_BINARY, program / "ferrybox");
    }

    // Names no DISPLAY, and points the home and runtime folders below root, so that per-user files
    // such as autostart entries come from the test. Tests append further variables to the returned
    // copy.
    std::vector<std::string> environment() const {
        return {"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                "PATH=/usr/bin:/bin"};
    }

    // TipUpload=1 selects FTP alone, and port 1 refuses the connection, so a queued file stays in
    // ForFTP where a test can read it. The extra text lands after the [FTP] section: it can add
    // FTP keys or open a new section, but not extend [GENERAL].
    void writeSettings(const std::string& extra = "") {
        test::writeFile(
            program / "data.ini",
            "[GENERAL]\r\nDir=" + exportDir.string() +
                "\r\nTipUpload=1\r\nSettleSeconds=0\r\n[FTP]\r\nServer=127.0.0.1:1\r\n" + extra);
    }

    static std::string todaysLog() { return formatLogDate(SystemClock().now().date) + ".txt"; }

    // Must stay declared before the paths below: members are initialised in declaration order, and
    // each path is built from root. The constructor's body runs after them all.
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
    // Lies in the same folder as the other two but must not be taken, which shows that the pass
    // selects files and does not empty the export folder.
    test::writeFile(exportDir / "A3.txt", "stays");
    auto before = SystemClock().now().date;

    auto outcome = test::runProgram(program / "ferrybox", {}, environment(), root.path());

    // The FTP channel failed and kept its queue: cron learns it from the status.
    ASSERT_EQ(outcome.exitStatus, 3) << outcome.errors;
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
    // Separator, start, notice of waiting files, FTP failure, end. The count is asserted, not just
    // expected, because the lines below index up to log[4]. readLines gives UTF-8, so the texts
    // compare directly although the file itself is Windows-1251.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "--------------------------");
    EXPECT_TRUE(log[1].ends_with(" Отправка файлов.")) << log[1];
    EXPECT_EQ(log[2], "Есть файлы на доотправку на FTP.");
    // Nothing listens on the FTP port: the queue waits for the next pass.
    EXPECT_TRUE(log[3].starts_with("FTP 127.0.0.1:1: Не удалось подключиться к серверу")) << log[3];
    EXPECT_TRUE(log[4].ends_with(" Отправка файлов завершена.")) << log[4];
    // Read as raw bytes, so the CR LF in the searched text is really in the file; it also ends the
    // value, so that IS=1 cannot match IS=10.
    auto settings = test::readFile(program / "data.ini");
    EXPECT_NE(settings.find("Now=" + formatDate(today) + "\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("IS=1\r\n"), std::string::npos) << settings;
}

TEST_F(BinaryTest, TheHomeVariableNamesTheProgramFolder) {
    writeSettings();
    test::writeFile(exportDir / "E1.txt", "e");
    auto variables = environment();
    variables.push_back("FERRYBOX_HOME=" + program.string());

    // Runs the binary from where it was built, not the copy in the program folder, so only
    // FERRYBOX_HOME can lead it to the settings and queue there.
    auto outcome = test::runProgram(FERRYBOX_BINARY, {}, variables, root.path());

    ASSERT_EQ(outcome.exitStatus, 3) << outcome.errors;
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
    // First the settings window is asked for by argument, then a missing data.ini calls for it;
    // both end with 2. In the third case nothing asks for a window, but a working folder cannot be
    // made, which is a plain start-up error with 1.
    const Case cases[] = {
        {true, {"/setup"}, false, 2, "one-shot"},
        {false, {}, false, 2, "one-shot"},
        {true, {}, true, 1, "Не удается создать папку " + PathText::of(program / "Sents") + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errors);
        std::filesystem::remove_all(program / "Sents");
        std::filesystem::remove(program / "data.ini");
        if (c.settingsFile) writeSettings();
        // A regular file of that name stops the folder from being made, even for root, whom
        // permission bits would not stop. The remove_all above clears either form, file or folder,
        // before the next case.
        if (c.sentsBlocked) test::writeFile(program / "Sents", "");

        auto outcome =
            test::runProgram(program / "ferrybox", c.arguments, environment(), root.path());

        EXPECT_EQ(outcome.exitStatus, c.exitStatus);
        EXPECT_NE(outcome.errors.find(c.errors), std::string::npos) << outcome.errors;
        // A start-up error nobody sees on a screen is kept in the send log; no pass ran.
        auto log = TextFile::readLines(program / "Logs" / todaysLog())
                       .value_or(std::vector<std::string>{});
        // Stays empty when there is no log file, which the cases with status 2 may leave so; only
        // the start-up error has to be found in it.
        std::string logged;
        for (const auto& line : log) logged += line + "\n";
        // The full stop matters: the start line reads "Отправка файлов." while the closing line
        // goes on with "завершена", so this text stands for the start of a pass.
        EXPECT_EQ(logged.find("Отправка файлов."), std::string::npos) << "a pass ran";
        if (c.exitStatus == 1) {
            EXPECT_NE(logged.find(c.errors), std::string::npos) << logged;
        }
        // Clears the log so that the next case is judged by its own lines.
        std::filesystem::remove_all(program / "Logs");
    }
}

TEST_F(BinaryTest, AFirstInstanceThatWouldStayInTheTrayRunsItsPassWithoutADisplay) {
    writeSettings();
    // HOME points to this folder, so the entry is this user's autostart of ferrybox. The run must
    // not wait for a tray that cannot appear, but do one pass and end.
    std::filesystem::create_directories(home / ".config" / "autostart");
    test::writeFile(home / ".config" / "autostart" / "ferrybox.desktop",
                    "[Desktop Entry]\nType=Application\nName=ferrybox\nExec=ferrybox\n");

    auto outcome = test::runProgram(program / "ferrybox", {}, environment(), root.path());

    // Nothing waited for delivery, so nothing failed.
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errors;
    EXPECT_NE(outcome.errors.find("one-shot mode"), std::string::npos) << outcome.errors;
    // Counting line ends proves that the notice about one-shot mode is the whole output, one line
    // and nothing after it.
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
    EXPECT_TRUE(std::filesystem::exists(program / "Logs" / todaysLog()));
}

// "ferrybox || mail-admin" from cron: a pass that can take nothing new is no success.
TEST_F(BinaryTest, APassThatCannotStartItsWorkExitsWithAStatusOfItsOwn) {
    struct Case {
        std::string dir;
        std::string reason;
    };
    // An export folder that does not exist, and one that is the program folder itself. The second
    // does exist, so it is refused for what it is, not for being absent.
    const Case cases[] = {
        {(root / "gone").string(), "Директория " + (root / "gone").string() + " не существует!"},
        {program.string(), " является папкой программы"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        test::writeFile(program / "data.ini",
                        "[GENERAL]\r\nDir=" + c.dir + "\r\nTipUpload=1\r\nSettleSeconds=0\r\n");
        test::writeFile(exportDir / "F1.txt", "stays");

        auto outcome = test::runProgram(program / "ferrybox", {}, environment(), root.path());

        EXPECT_EQ(outcome.exitStatus, 4) << outcome.errors;
        EXPECT_TRUE(outcome.errors.starts_with("ferrybox: ")) << outcome.errors;
        EXPECT_NE(outcome.errors.find(c.reason), std::string::npos) << outcome.errors;
        EXPECT_EQ(test::readFile(exportDir / "F1.txt"), "stays");
    }

    // data.ini that cannot record the day: nothing new is taken.
    writeSettings();
    // The flag stops writes even by root, which a read-only mode would not. Where it cannot be
    // set, setImmutable returns false and this part is passed over.
    if (test::setImmutable(program / "data.ini", true)) {
        auto outcome = test::runProgram(program / "ferrybox", {}, environment(), root.path());
        // Cleared straight after the run, before the checks: the pass below has to write data.ini
        // again, and the temporary folder could not be deleted with an immutable file in it.
        test::setImmutable(program / "data.ini", false);
        EXPECT_EQ(outcome.exitStatus, 4) << outcome.errors;
        EXPECT_NE(outcome.errors.find("ferrybox: Новые файлы не берутся: не удается записать"),
                  std::string::npos)
            << outcome.errors;
        EXPECT_EQ(test::readFile(exportDir / "F1.txt"), "stays");
    }

    // The export folder back and data.ini writable: the pass runs and says nothing of a stop.
    std::filesystem::remove(exportDir / "F1.txt");
    // F1.txt had to go first. With it in the export folder the pass would queue it for the closed
    // FTP port and end with 3, as in the first test; with nothing to deliver it ends with 0.
    auto outcome = test::runProgram(program / "ferrybox", {}, environment(), root.path());
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
}

// The program folder on a small file system, delivery type 2, a file larger than the space
// left after its copy into ForFTP: it cannot reach ForEmail.
TEST_F(BinaryTest, AFileThatCannotReachEverySelectedQueueStaysAndNoQueueKeepsIt) {
    // One mebibyte, mounted apart from the export folder, so that the queues run out of room while
    // the source file does not.
    test::SmallFileSystem small(root / "small", 1 << 20);
    if (!small.mounted()) {
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << small.error()
                     << "); the full-disk case needs root";
    }
    auto folder = small.folder();
    test::writeFile(folder / "data.ini",
                    "[GENERAL]\r\nDir=" + exportDir.string() +
                        "\r\nTipUpload=2\r\nSettleSeconds=0\r\n[FTP]\r\nServer=127.0.0.1:1\r\n"
                        "[SMTP]\r\nSERVER=127.0.0.1:1\r\nTO=office@example.test\r\n"
                        "FROM=branch@example.test\r\n");
    auto variables = environment();
    variables.push_back("FERRYBOX_HOME=" + folder.string());
    // A first pass makes the working folders and the day's log.
    ASSERT_EQ(test::runProgram(FERRYBOX_BINARY, {}, variables, root.path()).exitStatus, 0);
    // Measured after the first pass, when folders and log have taken their share. Two thirds fit
    // once but not twice: with 900 KiB free the file has 600 KiB, its copy in ForFTP leaves 300
    // KiB, and the copy for ForEmail fails.
    std::string content(small.freeBytes() * 2 / 3, 'x');
    test::writeFile(exportDir / "F1.txt", content);

    auto outcome = test::runProgram(FERRYBOX_BINARY, {}, variables, root.path());

    EXPECT_EQ(outcome.exitStatus, 3) << outcome.errors;
    EXPECT_EQ(test::readFile(exportDir / "F1.txt"), content);
    // The copy that did fit is taken back. Had it stayed, the next pass, finding the file still in
    // the export folder, would have a second copy for FTP.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "ForFTP"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "ForEmail"));
    auto log = *TextFile::readLines(folder / "Logs" / todaysLog());
    // Compares only the start of a line, since the messages looked for go on with a reason after
    // the colon that differs between systems.
    auto has = [&](const std::string& start) {
        return std::ranges::any_of(log, [&](const auto& line) { return line.starts_with(start); });
    };
    EXPECT_TRUE(has("Не удалось поместить файл F1.txt в " + (folder / "ForEmail").string() +
                    ", он остается в папке выгрузки: "));
    EXPECT_TRUE(has("Копия файла F1.txt удалена из " + (folder / "ForFTP").string() + ": "));

    // With room again the next pass queues it for both channels.
    ASSERT_TRUE(small.resize(4 << 20));
    // Four mebibytes hold both copies, each being under two thirds of one. The status is 3 again,
    // but for another reason: both files are queued now and neither server answers on port 1.
    ASSERT_EQ(test::runProgram(FERRYBOX_BINARY, {}, variables, root.path()).exitStatus, 3);
    EXPECT_FALSE(std::filesystem::exists(exportDir / "F1.txt"));
    EXPECT_EQ(test::readFile(folder / "ForFTP" / "F1.txt"), content);
    EXPECT_EQ(test::readFile(folder / "ForEmail" / "F1.txt"), content);
}

TEST_F(BinaryTest, ANumberThatIsNoNumberNamesItsKeyAndFile) {
    // Written out here because the bad key must stand in [GENERAL], where writeSettings() cannot
    // add it.
    test::writeFile(program / "data.ini",
                    "[GENERAL]\r\nDir=" + exportDir.string() + "\r\nIntervalCheck=abc\r\n");

    auto outcome = test::runProgram(program / "ferrybox", {}, environment(), root.path());

    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.errors.find("'abc' is not a valid integer value ([GENERAL] IntervalCheck в "
                                  "файле " +
                                  (program / "data.ini").string() + ")"),
              std::string::npos)
        << outcome.errors;
}

// A full disk under Logs: the pass still does its work, and the lines its log could not keep go
// to standard error, so that no pass is invisible.
TEST_F(BinaryTest, ALogThatCannotBeWrittenGoesToStandardError) {
    // Mounted over Logs alone, so that the log meets a full disk while data.ini and ForFTP beside
    // it stay writable.
    test::SmallFileSystem logs(program / "Logs", 64 << 10);
    if (!logs.mounted()) {
        GTEST_SKIP() << "a small tmpfs cannot be mounted on Logs (" << logs.error()
                     << "); the full-disk case needs root";
    }
    // Takes up what is free after mounting, before the program runs, so that the day's log finds
    // no room for its lines.
    test::writeFile(program / "Logs" / "filler", std::string(logs.freeBytes(), 'f'));
    writeSettings();
    test::writeFile(exportDir / "F1.txt", "one");

    auto outcome = test::runProgram(program / "ferrybox", {}, environment(), root.path());

    // 1 and not 3: the FTP queue is left waiting here too, but the lost log decides the status.
    EXPECT_EQ(outcome.exitStatus, 1) << outcome.errors;
    EXPECT_EQ(test::readFile(program / "ForFTP" / "F1.txt"), "one");
    EXPECT_TRUE(outcome.errors.starts_with("ferrybox: ")) << outcome.errors;
    // The separator is looked for as a line of its own. The start and end texts begin with a blank
    // because something precedes them on their line.
    for (const char* line : {"\n--------------------------\n", " Отправка файлов.\n",
                             "Есть файлы на доотправку на FTP.\n", " Отправка файлов завершена."}) {
        EXPECT_NE(outcome.errors.find(line), std::string::npos) << line << "\n" << outcome.errors;
    }
}

TEST_F(BinaryTest, OptionsAnswerWithoutAPassAndUnknownOnesAreRefused) {
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        std::string out;
        std::string errors;
        bool pass;
    };
    std::string version = std::string(build::kProductName) + " " + build::kVersion + "\n";
    // The order of arguments is part of the rules: --help answers even after /SETUP, and "--" ends
    // the options, so the --bogus behind it is ignored instead of refused. -SETUP with a dash is
    // not the /SETUP switch and runs a pass as well.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: ferrybox", "", false},
        {{"-h"}, 0, "Exit status:", "", false},
        {{"/SETUP", "--help"}, 0, "FERRYBOX_HOME", "", false},
        {{"--version"}, 0, version, "", false},
        {{"-V"}, 0, version, "", false},
        {{"--bogus"}, 64, "", "ferrybox: unknown option --bogus", false},
        {{"-v", "--send-now"}, 64, "", "Usage: ferrybox", false},
        // What the program has always ignored still runs a pass.
        {{"/OTHER"}, 0, "", "", true},
        {{"-SETUP"}, 0, "", "", true},
        {{"--", "--bogus"}, 0, "", "", true},
    };
    writeSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        // The day's log tells whether a pass ran, so a log from the case before would give a false
        // answer.
        std::filesystem::remove_all(program / "Logs");

        auto outcome =
            test::runProgram(program / "ferrybox", c.arguments, environment(), root.path());

        EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.errors;
        // The version is compared whole, since scripts may read it; of the help only a part is
        // looked for, so its wording can change.
        if (c.out == version) {
            EXPECT_EQ(outcome.out, version);
        } else {
            EXPECT_NE(outcome.out.find(c.out), std::string::npos) << outcome.out;
        }
        EXPECT_NE(outcome.errors.find(c.errors), std::string::npos) << outcome.errors;
        // An answered option must leave standard error empty. A pass also ends with 0 but is not
        // held to this.
        if (!c.pass && c.exitStatus == 0) {
            EXPECT_EQ(outcome.errors, "");
        }
        EXPECT_EQ(std::filesystem::exists(program / "Logs" / todaysLog()), c.pass);
    }
}

TEST_F(BinaryTest, EncodePasswordPrintsTheStoredFormOfTheLineOnItsInput) {
    for (std::string password : {"secret", "пароль с пробелом", ""}) {
        SCOPED_TRACE(password);
        // After -c and the script, sh takes the next arguments as $0 and $1, so the binary and the
        // password reach it without being quoted into the script. printf ends the line, and that
        // line end must not become part of the password.
        auto printed = test::commandOutput(
            {"/bin/sh", "-c", "printf '%s\\n' \"$1\" | \"$0\" --encode-password", FERRYBOX_BINARY,
             password},
            false);

        // Asserted first because the next line cuts off the last character, which needs a
        // non-empty text.
        ASSERT_TRUE(printed.ends_with('\n')) << printed;
        auto stored = printed.substr(0, printed.size() - 1);
        // Checked by decoding, so the test does not depend on the exact stored form. A failed
        // decode gives "?", which is none of the passwords above.
        EXPECT_EQ(PasswordCodec().decode(stored).value_or("?"), password) << stored;
    }
}

TEST_F(BinaryTest, VerboseEchoesThePassLogInUtf8AndTheLogStaysWindows1251) {
    writeSettings();
    // No pass has run yet, so the folder for the earlier line has to be made by hand.
    std::filesystem::create_directory(program / "Logs");
    test::writeFile(program / "Logs" / todaysLog(),
                    "\xcf\xf0\xe5\xe6\xed\xe5\xe5\r\n");  // "Прежнее"

    auto outcome =
        test::runProgram(program / "ferrybox", {"--verbose"}, environment(), root.path());

    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errors;
    EXPECT_TRUE(outcome.errors.starts_with("--------------------------\n")) << outcome.errors;
    EXPECT_NE(outcome.errors.find(" Отправка файлов.\n"), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find(" Отправка файлов завершена.\n"), std::string::npos);
    EXPECT_EQ(outcome.errors.find("Прежнее"), std::string::npos) << "an earlier pass's line";
    // Read as bytes, without decoding: a log that had turned to UTF-8 like the echo would fail the
    // search below.
    auto log = test::readFile(program / "Logs" / todaysLog());
    EXPECT_NE(log.find("\xce\xf2\xef\xf0\xe0\xe2\xea\xe0 \xf4\xe0\xe9\xeb\xee\xe2.\r\n"),
              std::string::npos);  // "Отправка файлов." in Windows-1251
}

#ifdef FERRYBOX_OTHER_VERSION_DESKTOP
// The settings window on a display: the GUI comes from the module beside the executable, and
// only one of this build's version will do.
TEST_F(BinaryTest, TheDesktopNeedsTheModuleOfItsOwnVersion) {
    // The name is made from this build's version, and the module of the other version is copied
    // under it too. Its refusal therefore comes from the version it carries, not from its file
    // name.
    auto module = program / DesktopModuleName(build::kVersion);
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> moduleSource;
        std::string error;
    };
    for (const auto& [name, moduleSource, error] :
         {Case{"Missing", std::nullopt,
               "ferrybox: The desktop module is missing (looked for " + module.string() + ", " +
                   (program / build::kDesktopModuleDirFromBin / module.filename())
                       .lexically_normal()
                       .string() +
                   ")\n"},
          Case{"OtherVersion", std::filesystem::path(FERRYBOX_OTHER_VERSION_DESKTOP),
               "ferrybox: " + module.string() +
                   " belongs to version 0.0.0.1, this program is "
                   "version " +
                   build::kVersion + "\n"},
          Case{"NotALibrary", program / "data.ini",
               "ferrybox: Не удается загрузить " + module.string()}}) {
        // Must come before the copy: the NotALibrary case uses data.ini itself as the module, a
        // text file that cannot be loaded.
        writeSettings();
        // copy_file refuses an existing target, so the module of the case before has to go; for
        // Missing its absence is the case itself.
        std::filesystem::remove(module);
        if (moduleSource) std::filesystem::copy_file(*moduleSource, module);
        auto variables = environment();
        // No X server answers there: the module is looked for before anything is shown.
        variables.push_back("DISPLAY=:97");

        auto outcome = test::runProgram(program / "ferrybox", {"/SETUP"}, variables, root.path());

        EXPECT_EQ(outcome.exitStatus, 1) << name << ": " << outcome.errors;
        // Only the start is compared, since the loader's own reason may follow the module's path.
        EXPECT_TRUE(outcome.errors.starts_with(error)) << name << ": " << outcome.errors;
    }
}
#endif

TEST_F(BinaryTest, AnInstalledCopyKeepsItsFilesInThePerUserFolder) {
    auto installed = root / "usr-bin";
    std::filesystem::create_directory(installed);
    std::filesystem::copy_file(FERRYBOX_BINARY, installed / "ferrybox");
    // Takes the write permission from the folder, like a system folder for an ordinary user, so
    // that the program has to keep its files elsewhere.
    std::filesystem::permissions(installed, std::filesystem::perms(0555));
    auto data = root / "local" / "share";
    auto variables = environment();
    variables.push_back("XDG_DATA_HOME=" + data.string());
    auto folder = data / "ferrybox";

    // The first start makes the folder, owner-only, and asks for the settings window. Its
    // missing parents are ordinary folders, never writable by others, even under umask 000.
    mode_t savedUmask = ::umask(0);
    // The child inherits the open umask, which is put back right after it. With umask 0 a folder
    // made with mode 0777 keeps every bit, so the 0700 and 0755 below can only come from modes the
    // program chose.
    auto first = test::runProgram(installed / "ferrybox", {}, variables, root.path());
    ::umask(savedUmask);
    EXPECT_EQ(first.exitStatus, 2) << first.errors;
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    for (const auto& parent : {root / "local", data}) {
        ASSERT_EQ(::stat(parent.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0755u) << parent;
    }

    test::writeFile(folder / "data.ini",
                    "[GENERAL]\r\nDir=" + exportDir.string() +
                        "\r\nTipUpload=1\r\nSettleSeconds=0\r\n[FTP]\r\nServer=127.0.0.1:1\r\n");
    test::writeFile(exportDir / "F1.txt", "one");
    auto pass = test::runProgram(installed / "ferrybox", {}, variables, root.path());

    EXPECT_EQ(pass.exitStatus, 3) << pass.errors;
    EXPECT_EQ(test::readFile(folder / "ForFTP" / "F1.txt"), "one");
    EXPECT_TRUE(std::filesystem::exists(folder / "Logs" / todaysLog()));
    // Lists what lies beside the executable after two starts: still the executable alone, so
    // neither settings, queues nor logs were put there.
    std::vector<std::filesystem::path> beside;
    for (const auto& entry : std::filesystem::directory_iterator(installed))
        beside.push_back(entry);
    EXPECT_EQ(beside, std::vector<std::filesystem::path>{installed / "ferrybox"});
    // Gives the write permission back, without which an ordinary user could not delete the
    // executable in it when the temporary folder is cleared.
    std::filesystem::permissions(installed, std::filesystem::perms(0755));
}

}  // namespace
}  // namespace ferrybox
