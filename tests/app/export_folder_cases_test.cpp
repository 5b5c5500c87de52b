// Hostile export folders against the real executable in a one-shot pass, with a real FTP server:
// where every file is afterwards, and the log line that says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/date_time.h"
#include "platform/system_clock.h"
#include "platform/text_file.h"
#include "settings/password_codec.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "transfer/ftp/ftp_test_server.h"

namespace ferrybox {
namespace {

using Names = std::vector<std::string>;

// Root reads every file whatever its mode, so as root the program runs as "nobody" and the
// folders are handed to that user.
constexpr uid_t kNobody = 65534;

// Returns the names sorted, because directory order is unspecified and the test compares whole
// lists. Thanks to the error code a folder that does not exist gives an empty list instead of an
// exception. A link is listed under its own name.
Names namesIn(const std::filesystem::path& folder) {
    Names names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The iterator does not yield the folder it starts from, so that one changes owner first. lchown
// acts on a link itself and not on its target, which matters for the row that puts a symbolic link
// in the export folder.
void handOver(const std::filesystem::path& tree) {
    ::lchown(tree.c_str(), kNobody, kNobody);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
        ::lchown(entry.path().c_str(), kNobody, kNobody);
    }
}

// One row holds the layout before the pass and what must be found after it. exitStatus stands last
// with a default, so a row that expects 0 can leave it out.
struct Case {
    const char* name;
    int deliveryType;
    // Lays out the export folder (and whatever else the case needs) before the pass.
    std::function<void(const std::filesystem::path& root)> arrange;
    // The export folder, relative to the test's root.
    std::string exportDir;
    // Must match exactly when the folder is "export"; in one of the program's own folders these
    // names just have to be present.
    Names exportAfter;
    Names ftpQueueAfter;
    Names uploaded;
    // A piece of the log line that explains what was left.
    std::string logged;
    // 3 where a file stays queued (a failed channel or a name FTP cannot carry).
    int exitStatus = 0;
};

class ExportFolderCasesTest : public ::testing::Test {
protected:
    // Not the SetUp hook of googletest, which takes no arguments: the test calls this one itself
    // with its row. The row's arrange runs last because it writes into the folders made here.
    void setUp(const Case& c) {
        for (const auto& folder : {home, program, runtime, root / "export"}) {
            std::filesystem::create_directory(folder);
        }
        // The pass runs from a copy, so the settings, queues and logs it uses lie beside that copy
        // in the temporary tree.
        std::filesystem::copy_file(FERRYBOX_BINARY, program / "ferrybox");
        std::filesystem::create_directory(server.root() / "in");
        // The SMTP address is a closed port, so in the row with delivery type 2 nothing can go by
        // e-mail while FTP still works. The FTP password goes through PasswordCodec because the
        // settings file holds it encoded.
        test::writeFile(
            program / "data.ini",
            "[GENERAL]\r\nDir=" + (root / c.exportDir).string() +
                "\r\nTipUpload=" + std::to_string(c.deliveryType) +
                "\r\nSettleSeconds=0\r\n[SMTP]\r\nSERVER=127.0.0.1:" +
                std::to_string(test::closedPort()) + "\r\n[FTP]\r\nServer=" + server.address() +
                "\r\nLogin=" + test::FtpTestServer::kUser + "\r\nPASSWORD=" +
                PasswordCodec().encode(test::FtpTestServer::kPassword) + "\r\nRemoutDir=in\r\n");
        c.arrange(root.path());
    }

    test::ProgramOutput runPass() {
        // HOME and XDG_RUNTIME_DIR point into the temporary tree to keep the pass away from the
        // folders of the user who runs the tests.
        std::vector<std::string> environment = {
            "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(), "PATH=/usr/bin:/bin"};
        // An ordinary user is already stopped by mode 0 on a file of their own, so no change of
        // user is needed.
        if (::geteuid() != 0) {
            return test::runProgram(program / "ferrybox", {}, environment, root.path());
        }
        // Has to come after setUp, so that the files arranged by the row change owner too. The new
        // owner can then write in the folders, but mode 0 still denies it F1.txt.
        handOver(root.path());
        return test::runProgram("/usr/bin/setpriv",
                                {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                 (program / "ferrybox").string()},
                                environment, root.path());
    }

    // Reads the log named after the current date. A log that cannot be read gives an empty list.
    std::vector<std::string> log() const {
        auto path = program / "Logs" / (formatLogDate(SystemClock().now().date) + ".txt");
        return TextFile::readLines(path).value_or(std::vector<std::string>{});
    }

    test::TempDir root;
    std::filesystem::path home = root / "home";
    std::filesystem::path program = root / "prog";
    std::filesystem::path runtime = root / "run";
    test::FtpTestServer server;
};

// Uses the name as the content, so a later check can tell whether a file was altered, as it does
// for secret.txt. Missing parent folders are made too, which lets a row fill ForFTP before the
// program first runs.
void writeIn(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    test::writeFile(folder / name, name);
}

// F1.txt cannot be read: it stays in the export folder and F2.txt goes, whichever queues the
// delivery type fills.
Case unreadableFileStays(const char* name, int deliveryType) {
    // Builds the row for type 1, which queues for FTP, or type 2, which queues for e-mail as well.
    // Both expect status 3, type 1 too, although its FTP queue ends empty.
    return {name,
            deliveryType,
            [](const auto& root) {
                writeIn(root / "export", "F1.txt");
                ::chmod((root / "export" / "F1.txt").c_str(), 0);
                writeIn(root / "export", "F2.txt");
            },
            "export",
            {"F1.txt"},
            {},
            {"F2.txt"},
            "Не удалось поместить файл F1.txt",
            3};
}

// In the last two rows the export folder is one of the program's own and the pass ends with status
// 4. F2.txt already waits in ForFTP there and is still uploaded: the refusal stops the intake, not
// the sending of what is queued.
const Case kCases[] = {
    {"a link to a file outside stays",
     1,
     [](const auto& root) {
         writeIn(root, "secret.txt");
         std::filesystem::create_symlink(root / "secret.txt", root / "export" / "F1.txt");
         writeIn(root / "export", "F2.txt");
     },
     "export",
     {"F1.txt"},
     {},
     {"F2.txt"},
     "F1.txt является символической ссылкой"},
    unreadableFileStays("an unreadable file stays, one queue", 1),
    unreadableFileStays("an unreadable file stays, two queues", 2),
    {"a line break in a name stays in the FTP queue",
     1,
     [](const auto& root) {
         // An FTP command ends at a line break, so this name cannot be passed to the server. The
         // file still leaves the export folder and then waits in ForFTP, while F2.txt goes.
         writeIn(root / "export", "F1\nname.txt");
         writeIn(root / "export", "F2.txt");
     },
     "export",
     {},
     {"F1\nname.txt"},
     {"F2.txt"},
     "не выгружается на FTP",
     3},
    {"the program folder is refused",
     1,
     [](const auto& root) { writeIn(root / "prog" / "ForFTP", "F2.txt"); },
     "prog",
     {"data.ini", "ferrybox"},
     {},
     {"F2.txt"},
     "является папкой программы или одной из ее рабочих папок",
     4},
    {"the archive is refused",
     1,
     [](const auto& root) {
         // F0.txt stands for a file archived earlier, which must not be sent again. F2.txt comes
         // from the queue and is archived here after its upload, so the folder ends with both.
         writeIn(root / "prog" / "Sents", "F0.txt");
         writeIn(root / "prog" / "ForFTP", "F2.txt");
     },
     "prog/Sents",
     {"F0.txt", "F2.txt"},
     {},
     {"F2.txt"},
     "является папкой программы или одной из ее рабочих папок",
     4},
};

class ExportFolderCase : public ExportFolderCasesTest,
                         public ::testing::WithParamInterface<Case> {};

TEST_P(ExportFolderCase, EveryFileEndsWhereItShould) {
    const Case& c = GetParam();
    setUp(c);

    auto outcome = runPass();

    ASSERT_EQ(outcome.exitStatus, c.exitStatus) << outcome.errors;
    auto exportAfter = namesIn(root / c.exportDir);
    if (c.exportDir == "export") {
        EXPECT_EQ(exportAfter, c.exportAfter);
    } else {
        // The program's own folders also hold what the program keeps there.
        for (const auto& name : c.exportAfter) {
            EXPECT_NE(std::find(exportAfter.begin(), exportAfter.end(), name), exportAfter.end())
                << name;
        }
    }
    EXPECT_EQ(namesIn(program / "ForFTP"), c.ftpQueueAfter);
    // The lists are compared whole, so an upload that the row does not name fails the test as
    // well.
    EXPECT_EQ(namesIn(server.root() / "in"), c.uploaded);
    for (const auto& name : c.uploaded)
        EXPECT_TRUE(std::filesystem::exists(program / "Sents" / name));
    // With the program folder as export folder the executable lies among the files that could be
    // taken, so its size must still match the binary it was copied from.
    EXPECT_EQ(test::readFile(program / "ferrybox").size(),
              std::filesystem::file_size(FERRYBOX_BINARY));
    // Only the link row makes this file. Its content must be unchanged, since the pass has to
    // leave the target of the link alone.
    if (std::filesystem::exists(root / "secret.txt")) {
        EXPECT_EQ(test::readFile(root / "secret.txt"), "secret.txt");
    }
    auto lines = log();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
        return line.find(c.logged) != std::string::npos;
    })) << ::testing::PrintToString(lines);
    // The closing line is expected in each row, including those that end with status 3 or 4.
    EXPECT_TRUE(lines.back().ends_with(" Отправка файлов завершена.")) << lines.back();
}

INSTANTIATE_TEST_SUITE_P(OneShotPass, ExportFolderCase, ::testing::ValuesIn(kCases),
                         [](const auto& row) {
                             // Test names cannot hold spaces or punctuation, so those become
                             // underscores: "an unreadable file stays, one queue" turns into
                             // an_unreadable_file_stays__one_queue. Two rows must not end up with
                             // the same name.
                             std::string name;
                             for (char ch : std::string(row.param.name)) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // char values, which a plain char can hold.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace ferrybox
