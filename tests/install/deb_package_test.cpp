// The Debian package as a user gets it: built by cpack, installed by dpkg, run from /usr/bin
// once the way cron runs it (no display, files in the per-user folder), removed without a trace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "ftp_sink.h"
#include "settings/password_codec.h"
#include "smtp_sink.h"
#include "support/command_output.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

constexpr char kInstalled[] = "/usr/bin/ferrybox";

// The shell returns the status of the last command in the pipe, so grep decides. For an unknown
// package dpkg-query prints no status and grep finds nothing; a package that was removed but left
// its configuration reads "deinstall ok config-files" and does not count either.
bool packageInstalled() {
    return std::system(
               "dpkg-query -W -f='${Status}' ferrybox 2>/dev/null | "
               "grep -q 'install ok installed'") == 0;
}

// dpkg refuses at once while another dpkg or apt holds its lock; CI machines run apt now and
// then, so the lock is waited for a while.
void dpkg(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"dpkg"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // With 120 attempts and two seconds between them, a held lock is waited for about four minutes
    // (119 pauses). A failure whose text does not mention "lock" is thrown on at once, as is the
    // last one.
    for (int attempt = 1;; ++attempt) {
        try {
            test::commandOutput(argv, true);
            return;
        } catch (const std::runtime_error& failure) {
            std::string text = failure.what();
            if (text.find("lock") == std::string::npos || attempt == 120) throw;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
}

// Splits at line feeds and drops empty lines; a last line without a line feed is kept. For
// "a\n\nb" the ends found are 1, 2 and then the text's size 4, which gives "a" and "b".
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

class DebPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, which is why
        // that one looks at m_installedByTest before it removes anything.
        if (::geteuid() != 0) GTEST_SKIP() << "installing a package needs root (CI runs as root)";
        if (packageInstalled())
            GTEST_SKIP() << "a ferrybox package is installed already; the test leaves it alone";
        // The per-user folder itself is not made here: the test expects the installed program to
        // create it with its own mode.
        for (const auto& made : {home, data, exportDir, runtime, packageDir, capture})
            std::filesystem::create_directory(made);
    }

    void TearDown() override {
        // The flag spares a package that was there before the test, and the second condition
        // avoids another removal when the body has already done its own. What remains is a body
        // that stopped early.
        if (m_installedByTest && packageInstalled()) dpkg({"-r", "ferrybox"});
    }

    // Returns the first .deb found in the package folder. That folder lies in the fixture's own
    // temporary directory, so a package from an earlier build cannot be picked up.
    std::filesystem::path buildPackage() const {
        test::commandOutput(
            {"cpack", "-G", "DEB", "--config",
             std::string(FERRYBOX_BUILD_DIR) + "/CPackConfig.cmake", "-B", packageDir.string()},
            true);
        for (const auto& entry : std::filesystem::directory_iterator(packageDir)) {
            if (entry.path().extension() == ".deb") return entry.path();
        }
        throw std::runtime_error("cpack made no .deb");
    }

    // Points the home, data and runtime folders into the temporary directory and names no display,
    // so that a run resembles one by cron.
    std::vector<std::string> environment() const {
        return {"HOME=" + home.string(), "XDG_DATA_HOME=" + data.string(),
                "XDG_RUNTIME_DIR=" + runtime.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    }

    test::ProgramOutput run(std::vector<std::string> arguments = {}) const {
        return test::runProgram(kInstalled, std::move(arguments), environment(), capture);
    }

    // Members are initialized in the order of declaration, so root must stay first and data must
    // stay ahead of folder, which is built from it.
    test::TempDir root;
    std::filesystem::path home = root / "home";
    std::filesystem::path data = root / "data";
    std::filesystem::path folder = data / "ferrybox";
    std::filesystem::path exportDir = root / "export";
    std::filesystem::path runtime = root / "run";
    std::filesystem::path packageDir = root / "package";
    std::filesystem::path capture = root / "capture";
    // Set only after dpkg -i has returned without throwing.
    bool m_installedByTest = false;
};

TEST_F(DebPackageTest, InstalledProgramSendsFromThePerUserFolderAndLeavesNothingBehind) {
    auto package = buildPackage();
    auto depends = test::commandOutput({"dpkg-deb", "-f", package.string(), "Depends"}, false);
    EXPECT_NE(depends.find("libcurl4"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;

    dpkg({"-i", package.string()});
    m_installedByTest = true;
    // The list has to be taken while the package is installed; it is used again after the removal
    // to look for leftovers.
    auto files = lines(test::commandOutput({"dpkg", "-L", "ferrybox"}, false));
    for (const char* expected : {kInstalled, "/usr/share/applications/ferrybox.desktop",
                                 "/usr/share/icons/hicolor/scalable/apps/ferrybox.svg",
                                 "/usr/share/metainfo/io.github.ferrybox.metainfo.xml",
                                 "/usr/share/man/man1/ferrybox.1.gz"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;
    }

    // The first start makes the per-user folder and, with no settings there, asks for the
    // settings window, which needs a desktop.
    auto first = run();
    EXPECT_EQ(first.exitStatus, 2) << first.errors;
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0) << first.errors;
    // The mask strips the file type bits, leaving the permissions: the owner alone may enter the
    // folder.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // Both servers must exist before the settings are written, because their addresses go into
    // data.ini.
    test::FtpSink ftp;
    test::SmtpSink smtp;
    // Supplies the settings the first start lacked, in the folder that start created. The password
    // is stored in its encoded form, as the program reads it.
    test::writeFile(folder / "data.ini",
                    "[GENERAL]\r\nDir=" + exportDir.string() +
                        "\r\nTipUpload=2\r\nSettleSeconds=0\r\n"
                        "[SMTP]\r\nSERVER=" +
                        smtp.address() +
                        "\r\nFROM=branch@example.test\r\nTO=office@example.test\r\nAU=0\r\n"
                        "[FTP]\r\nServer=" +
                        ftp.address() + "\r\nLogin=" + test::FtpSink::kUser +
                        "\r\nPASSWORD=" + PasswordCodec().encode(test::FtpSink::kPassword) +
                        "\r\nRemoutDir=/\r\nPassMode=1\r\n");
    test::writeFile(exportDir / "F0001.txt", "report one");

    auto pass = run({"-v"});

    EXPECT_EQ(pass.exitStatus, 0) << pass.errors << ftp.log() << smtp.log();
    EXPECT_NE(pass.errors.find("Отправка файлов завершена."), std::string::npos) << pass.errors;
    // One pass has to deliver the report to the FTP server, produce exactly one mail, leave the
    // file in Sents and empty both queues.
    EXPECT_EQ(test::readFile(ftp.root() / "F0001.txt"), "report one");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(smtp.mailFolder()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(test::readFile(folder / "Sents" / "F0001.txt"), "report one");
    EXPECT_TRUE(std::filesystem::is_empty(folder / "ForFTP"));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "ForEmail"));

    dpkg({"-r", "ferrybox"});
    EXPECT_FALSE(packageInstalled());
    for (const auto& file : files) {
        // With an error code passed, a failed lookup gives false instead of throwing, so a path
        // that is gone goes on to the check below.
        std::error_code error;
        // Shared folders such as /usr/share/man stay; everything the package brought goes.
        if (!std::filesystem::is_directory(file, error)) {
            // symlink_status looks at the link itself; a plain exists would follow it and miss a
            // dangling link left behind.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file))) << file;
        }
    }
}

}  // namespace
}  // namespace ferrybox
