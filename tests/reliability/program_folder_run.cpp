/*
 * Runs the real executable in a private folder tree, one pass at a time, and collects its exit
 * status, output and logs. start() launches a pass, and waitUntil() or kill() must reap it before
 * the next start(). m_pid carries that state: positive while a child is unreaped, -1 once it has
 * been collected.
 */
#include "program_folder_run.h"

#include <signal.h>
#include <sys/wait.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/text_file.h"
#include "support/program_run.h"

namespace ferrybox::test {
namespace {

// Follows the shell's convention for signals: a pass ended by SIGKILL (9) gives 137.
int exitStatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

}  // namespace

ProgramFolderRun::ProgramFolderRun()
    : m_home(m_root / "home"),
      m_program(m_root / "prog"),
      m_export(m_root / "export"),
      m_runtime(m_root / "run") {
    for (const auto& folder : {m_home, m_program, m_export, m_runtime})
        std::filesystem::create_directory(folder);
    std::filesystem::copy_file(FERRYBOX_BINARY, m_program / "ferrybox");
}

ProgramFolderRun::~ProgramFolderRun() {
    if (kill()) return;
    if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
}

void ProgramFolderRun::start() {
    // A pass that has already ended still counts as running until its status is collected.
    if (m_pid > 0) throw std::logic_error("a pass is still running");
    auto output = m_root / "output.txt";
    // Exactly these variables: no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM reaches the pass.
    m_pid = startProgram(m_program / "ferrybox", {},
                         {"HOME=" + m_home.string(), "XDG_RUNTIME_DIR=" + m_runtime.string(),
                          "PATH=/usr/bin:/bin", "LANG=C.UTF-8"},
                         output, output);
    if (m_pid < 0) throw std::runtime_error("fork failed");
}

// Polls at least once, even with a deadline in the past. Nothing is returned at the deadline and
// the pass keeps running, so the caller has to wait again or kill it.
std::optional<int> ProgramFolderRun::waitUntil(std::chrono::steady_clock::time_point deadline) {
    if (m_pid <= 0) throw std::logic_error("no pass is running");
    for (;;) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The system may reuse the number once the child is reaped; clearing it keeps kill()
            // from signalling another process.
            m_pid = -1;
            return exitStatusOf(status);
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            deadline - now, std::chrono::milliseconds(1)));
    }
}

bool ProgramFolderRun::kill() {
    if (m_pid <= 0) return false;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    // A pass that ended by itself just before the signal was not killed.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string ProgramFolderRun::errors() const {
    std::error_code error;
    if (!std::filesystem::exists(m_root / "output.txt", error)) return {};
    return readFile(m_root / "output.txt");
}

std::vector<std::string> ProgramFolderRun::sendLog() const {
    std::vector<std::string> lines;
    // Directory order is unspecified, so lines keep their order only within one log file.
    for (const auto& entry : std::filesystem::directory_iterator(m_program / "Logs"))
        if (auto read = TextFile::readLines(entry.path()))
            lines.insert(lines.end(), read->begin(), read->end());
    return lines;
}

}  // namespace ferrybox::test
