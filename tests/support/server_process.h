#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ferrybox::test {

// A real server for protocol tests, started from a script under tests/servers on 127.0.0.1.
// The script is given "--ready-file PATH" and writes its listening port(s) there, one line, once
// it accepts connections. Its output goes to a log that tests print when they fail.
class ServerProcess {
public:
    // script: a file name under tests/servers, run by Debian's python3.
    ServerProcess(const std::string& script, std::vector<std::string> arguments,
                  const std::filesystem::path& workDir);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The first line of the ready file split at blanks; the first entry is the main port.
    const std::vector<int>& ports() const { return m_ports; }
    int port() const { return m_ports.at(0); }
    std::string log() const;
    void stop();
    bool running() const { return m_pid > 0; }

private:
    int m_pid = -1;
    std::filesystem::path m_logFile;
    std::vector<int> m_ports;
};

}  // namespace ferrybox::test
