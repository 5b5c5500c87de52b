/*
 * Runs a Python server script as a child process that ends with the object at the latest. The
 * constructor forks, then polls the ready file until it holds a port, and throws with the log when
 * the child exits first or 30 seconds pass. m_pid is above zero only while there is a child to
 * reap, so a repeated stop() does nothing.
 */
#include "support/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace ferrybox::test {

ServerProcess::ServerProcess(const std::string& script, std::vector<std::string> arguments,
                             const std::filesystem::path& workDir) {
    auto readyFile = workDir / (script + ".ready");
    m_logFile = workDir / (script + ".log");
    // A ready file left by an earlier server would be taken for this one's, with the wrong ports.
    std::filesystem::remove(readyFile);

    std::vector<std::string> argv = {FERRYBOX_TEST_PYTHON,
                                     std::string(FERRYBOX_TEST_SERVERS_DIR) + "/" + script,
                                     "--ready-file", readyFile.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        int log = ::open(m_logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::setpgid(0, 0);
        std::vector<char*> raw;
        for (auto& argument : argv) raw.push_back(argument.data());
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream ready(readyFile);
        std::string line;
        if (ready && std::getline(ready, line) && !line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty()) {
            // Reading ends at the first word that is not a number: "4021 4022" gives two ports. A
            // line that gives none leaves m_ports empty, and the wait goes on.
            std::istringstream words(line);
            int port = 0;
            while (words >> port) m_ports.push_back(port);
            if (!m_ports.empty()) return;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // waitpid has reaped the child, so its id must not be signalled or waited for again.
            m_pid = -1;
            throw std::runtime_error("server " + script + " exited early:\n" + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The destructor does not run when a constructor throws, so the child has to be ended here.
    stop();
    throw std::runtime_error("server " + script + " did not get ready:\n" + log());
}

ServerProcess::~ServerProcess() { stop(); }

// The negative id addresses the child's process group, so processes the script started in that
// group get the signal too. After SIGTERM come 250 polls of 20 ms, about five seconds, before
// SIGKILL; the last waitpid blocks until the child is reaped.
void ServerProcess::stop() {
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGTERM);
    for (int i = 0; i < 250; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

// An unreadable log gives a placeholder, so that it does not replace the error whose message is
// being built.
std::string ServerProcess::log() const {
    try {
        return readFile(m_logFile);
    } catch (const std::exception&) {
        return "(no log)";
    }
}

}  // namespace ferrybox::test
