/*
 * Covers the last step of an update on POSIX systems, where a shell script waits for the running
 * program to end, puts the staged build in its place and starts it. The first tests look at the
 * script's quoting, its syntax and failures to start. The later ones run the whole path with a
 * test site, a real child process as the running program and SelfUpdate between them, ending the
 * child only after the hand-over. Two tests also run the release script, to show that its output
 * fits what the updater expects.
 */
#include "update/posix_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/temp_dir.h"
#include "update/fixed_clock.h"
#include "update/recording_launcher.h"
#include "update/release_signer.h"
#include "update/run_tool.h"
#include "update/self_update.h"
#include "update/system_script_launcher.h"
#include "update/update_test_site.h"

// POSIX leaves it to the program to declare this; it is handed to posix_spawn so that the child
// gets the same environment.
extern char** environ;

namespace ferrybox {
namespace {

using test::readFile;
using test::TempDir;
using test::UpdateTestSite;

// The settings of a copy in program, version 1.0.0.8, that updates from site.
UpdateConfig configFor(const std::filesystem::path& program, int pid, const UpdateTestSite& site) {
    UpdateConfig config;
    config.programDir = program;
    config.tempDir = program / "Temp";
    config.executable = program / "ferrybox";
    // The process whose end the replacement waits for.
    config.ownPid = pid;
    config.ownVersion = "1.0.0.8";
    config.baseUrl = site.baseUrl();
    config.publicKey = site.signer().publicKeyLine();
    return config;
}

TEST(PosixReplacement, QuotesAnyPathForTheShell) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    // Single quotes keep everything literal except a single quote itself. For it's the text closes
    // the quotes after it, adds an escaped quote and opens them again for the s.
    for (const auto& [text, quoted] : {
             Case{"/opt/fb", "'/opt/fb'"},
             Case{"/a b/c", "'/a b/c'"},
             Case{"it's", "'it'\\''s'"},
             Case{"$(rm -rf x)`x`\"", "'$(rm -rf x)`x`\"'"},
             Case{"", "''"},
         }) {
        EXPECT_EQ(PosixReplacement::shellQuoted(text), quoted);
        // The shell gives the text back unchanged.
        TempDir dir;
        // printf '%s' adds no line end and interprets nothing in its argument, so the output file
        // must equal the text byte for byte.
        test::writeFile(dir / "echo.sh", "printf '%s' " + quoted + " > \"$1\"\n");
        ASSERT_EQ(test::runTool({"/bin/sh", (dir / "echo.sh").string(), (dir / "out").string()}),
                  0);
        EXPECT_EQ(readFile(dir / "out"), text);
    }
}

TEST(PosixReplacement, ScriptIsValidShell) {
    TempDir dir;
    test::writeFile(dir / "update.sh",
                    PosixReplacement::scriptText(77, "/p q/.fb.update", "/p q/fb", "/p q/"));
    // With -n the shell only parses the script, so neither the process id 77 nor the paths need to
    // exist.
    EXPECT_EQ(test::runTool({"/bin/sh", "-n", (dir / "update.sh").string()}), 0);
}

TEST(PosixReplacement, FailuresToStartAreReported) {
    TempDir dir;
    test::writeFile(dir / "update.sh", "exit 0\n");
    SystemScriptLauncher launcher;
    // The script itself exists, so the missing working directory is the only possible fault, and
    // the message has to name it.
    auto started = launcher.startDetached(dir / "update.sh", dir / "missing");
    ASSERT_FALSE(started.has_value());
    EXPECT_NE(started.error().message.find("missing"), std::string::npos)
        << started.error().message;

    test::RecordingLauncher recording;
    test::writeFile(dir / "ferrybox", "old");
    // Process id 0 names no program to wait for. start() must refuse it before it reaches the
    // launcher, which the empty record below shows.
    PosixReplacement noPid({dir / "ferrybox", dir.path(), dir.path()}, 0, recording);
    EXPECT_FALSE(noPid.start("new").has_value());
    EXPECT_FALSE(recording.startedScript.has_value());
}

// A process that plays the running program until the test stops it.
class RunningProgram {
public:
    // Starts the probe with the argument wait. The arguments are copied into strings because
    // posix_spawn takes pointers to writable characters.
    RunningProgram() {
        std::string probe = FERRYBOX_UPDATE_PROBE;
        std::string wait = "wait";
        char* argv[] = {probe.data(), wait.data(), nullptr};
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv, environ) != 0) m_pid = -1;
    }
    // Kills and then reaps the child. This also works after end(): an unreaped child keeps its
    // process id, so the signal cannot reach some other process.
    ~RunningProgram() {
        // Without a child there is nothing to signal, and kill() with -1 would go to every process
        // the user may signal.
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    int pid() const { return m_pid; }
    // Ends it but leaves it unreaped for now, as a parent that is slow to wait would.
    void end() const { ::kill(m_pid, SIGTERM); }

private:
    // Stays -1 when the spawn fails, so the tests assert a positive id before they use it.
    pid_t m_pid = -1;
};

// Looks every 50 ms, up to 600 times, so it gives up after about 30 seconds.
bool waitForFile(const std::filesystem::path& path) {
    for (int i = 0; i < 600; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Follows one update from the check to the started new build. The probe serves both as the process
// that is waited for and as the published build, and its report file is the sign that the new
// build has run.
TEST(PosixReplacement, RunningProgramIsReplacedByTheCheckedBuildAndStarted) {
    auto newBuild = readFile(FERRYBOX_UPDATE_PROBE);
    UpdateTestSite site;
    site.publish("stversion.txt", "1.0.0.9\r\n", UpdateTestSite::Signing::None);
    site.publish("ferrybox.tmp", newBuild);

    TempDir dir;
    // The blank and the apostrophe in the folder name must survive the quoting in the script.
    auto program = dir / "ferry box's";
    std::filesystem::create_directory(program);
    auto executable = program / "ferrybox";
    std::filesystem::copy_file(FERRYBOX_BINARY, executable);
    std::filesystem::permissions(executable, std::filesystem::perms(0755));
    auto oldBuild = readFile(executable);

    RunningProgram running;
    ASSERT_GT(running.pid(), 0);
    auto config = configFor(program, running.pid(), site);
    test::FixedClock clock({{2026, 12, 15}, {10, 0, 0}});

    // A descriptor the program holds without close-on-exec, like a lock file.
    int held = ::open((dir / "held").c_str(), O_WRONLY | O_CREAT, 0600);
    // Open without close-on-exec, the descriptor would pass to any child started during the check;
    // it is closed here only after the hand-over.
    ASSERT_GE(held, 0);
    auto handedOver = SelfUpdate(config, clock).CheckForUpdate();
    ::close(held);
    ASSERT_TRUE(handedOver.has_value()) << handedOver.error().message;
    // True means that the script has been started, not that the executable is already replaced.
    ASSERT_TRUE(*handedOver);

    // While the old process lives its executable stays.
    EXPECT_EQ(readFile(executable), oldBuild);
    EXPECT_FALSE(std::filesystem::exists(program / "probe-report.txt"));
    // The ended child remains unreaped until the destructor runs, so its process id still exists
    // while the script decides whether the program is gone.
    running.end();

    ASSERT_TRUE(waitForFile(program / "probe-report.txt")) << "the new build did not start";
    // canonical() resolves symbolic links in the temporary path, so that it agrees with the folder
    // the new build reports.
    EXPECT_EQ(readFile(program / "probe-report.txt"),
              "1.0.0.9\n" + std::filesystem::canonical(program).string() + "\n1\n0\n");
    EXPECT_EQ(readFile(executable), newBuild);
    EXPECT_EQ(std::filesystem::status(executable).permissions(), std::filesystem::perms(0755));
    // The staged file must not be left behind beside the executable.
    EXPECT_FALSE(std::filesystem::exists(PosixReplacement::stagedPathFor(executable)));
}

TEST(PosixReplacement, ASiteWrittenByTheReleaseScriptUpdatesARunningCopy) {
    UpdateTestSite site;
    TempDir dir;
    auto module = dir / "ferrybox-desktop-1.0.0.9.so";
    test::writeFile(module, "the desktop of 1.0.0.9\n");
    // The script gets the address and the key files of this very site, so what it signs can be
    // checked with the public key in the config.
    ASSERT_EQ(test::runTool({FERRYBOX_RELEASE_SCRIPT, "1.0.0.9", "--site", site.baseUrl(),
                             "--public-key", site.signer().publicKeyFile().string(), "--secret-key",
                             site.signer().secretKeyFile().string(), "--platform", "linux",
                             "--linux-program", FERRYBOX_UPDATE_PROBE, "--linux-module",
                             module.string(), "--out", (dir / "release").string()}),
              0);
    // copy_file() throws when the target exists, so the site folder must not hold files of these
    // names yet.
    for (const auto& file : std::filesystem::directory_iterator(dir / "release" / "linux"))
        std::filesystem::copy_file(file.path(), site.folder() / file.path().filename());

    auto program = dir / "program";
    std::filesystem::create_directory(program);
    auto executable = program / "ferrybox";
    std::filesystem::copy_file(FERRYBOX_BINARY, executable);
    std::filesystem::permissions(executable, std::filesystem::perms(0755));
    RunningProgram running;
    ASSERT_GT(running.pid(), 0);
    auto config = configFor(program, running.pid(), site);
    config.desktopModuleFor = [](std::string_view version) {
        return "ferrybox-desktop-" + std::string(version) + ".so";
    };
    test::FixedClock clock({{2026, 12, 15}, {10, 0, 0}});

    // The first check brings the module, the next one the program that needs it.
    SelfUpdate update(config, clock);
    auto handedOver = update.CheckForUpdate();
    ASSERT_TRUE(handedOver.has_value()) << handedOver.error().message;
    // A second check is made only when the first did not hand over, so the test holds whether one
    // or two checks are needed.
    if (!*handedOver) handedOver = update.CheckForUpdate();
    ASSERT_TRUE(handedOver.has_value()) << handedOver.error().message;
    ASSERT_TRUE(*handedOver) << site.serverLog();
    // The module has to be in place before the old program ends, since the new one needs it at its
    // start.
    EXPECT_EQ(readFile(program / "ferrybox-desktop-1.0.0.9.so"), readFile(module));
    running.end();

    ASSERT_TRUE(waitForFile(program / "probe-report.txt")) << "the new build did not start";
    EXPECT_EQ(readFile(executable), readFile(FERRYBOX_UPDATE_PROBE));
}

TEST(PosixReplacement, TheReleaseScriptWritesNoSiteThatDoesNotVerify) {
    TempDir dir;
    std::filesystem::create_directory(dir / "ours");
    std::filesystem::create_directory(dir / "other");
    test::ReleaseSigner ours(dir / "ours");
    test::ReleaseSigner other(dir / "other");
    auto module = dir / "ferrybox-desktop-1.0.0.9.so";
    test::writeFile(module, "module\n");
    // The public key is always ours and only the secret key varies. The output folder is the same
    // each time, so a later call meets what an earlier one wrote.
    auto release = [&](const test::ReleaseSigner& signer) {
        return test::runTool({FERRYBOX_RELEASE_SCRIPT, "1.0.0.9", "--site", "http://127.0.0.1:9/",
                              "--public-key", ours.publicKeyFile().string(), "--secret-key",
                              signer.secretKeyFile().string(), "--platform", "linux",
                              "--linux-program", FERRYBOX_UPDATE_PROBE, "--linux-module",
                              module.string(), "--out", (dir / "release").string()});
    };
    // Signed with a key whose public half is not the one compiled in.
    EXPECT_NE(release(other), 0);
    // The refused release leaves no folder behind, so the next call can write it.
    EXPECT_FALSE(std::filesystem::exists(dir / "release" / "linux"));
    EXPECT_EQ(release(ours), 0);
    auto stversion = readFile(dir / "release" / "linux" / "stversion.txt");
    // The version stands in the first line and the module's name in the last, each closed by CR
    // LF.
    EXPECT_TRUE(stversion.starts_with("1.0.0.9\r\n")) << stversion;
    EXPECT_TRUE(stversion.ends_with("\r\nferrybox-desktop-1.0.0.9.so\r\n")) << stversion;
    // A site once written is never written over.
    EXPECT_NE(release(ours), 0);
}

TEST(PosixReplacement, TamperedBuildIsNeitherStagedNorStarted) {
    UpdateTestSite site;
    site.publish("stversion.txt", "1.0.0.9\r\n", UpdateTestSite::Signing::None);
    site.publish("ferrybox.tmp", "#!/bin/sh\ntouch started\n");
    // Replaces the content only; the signature written by publish() stays and no longer fits.
    test::writeFile(site.folder() / "ferrybox.tmp", "#!/bin/sh\ntouch forged\n");
    TempDir dir;
    test::writeFile(dir / "ferrybox", "old");
    // The test's own process id is a valid one, so a refusal cannot come from the id.
    auto config = configFor(dir.path(), static_cast<int>(::getpid()), site);
    test::FixedClock clock({{2026, 12, 15}, {10, 0, 0}});

    // Equal to false only when the result holds a value: a refused build is an ordinary outcome,
    // not an error.
    EXPECT_EQ(SelfUpdate(config, clock).CheckForUpdate(), false);
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp" / "update.sh"));
    EXPECT_FALSE(std::filesystem::exists(PosixReplacement::stagedPathFor(dir / "ferrybox")));
    EXPECT_EQ(readFile(dir / "ferrybox"), "old");
}

}  // namespace
}  // namespace ferrybox
