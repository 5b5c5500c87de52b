/*
 * Runs an sshd that takes SFTP uploads into a folder of its own, and hands out the data.ini keys
 * that lead there. Where sshd is not available nothing is started, and the logs come back empty
 * and the port as 0.
 */
#include "sftp_sink.h"

#include <sstream>

#include "settings/password_codec.h"

namespace ferrybox::test {

bool SftpSink::available() { return SshdServer::available(); }

SftpSink::SftpSink() {
    if (!available()) return;
    m_server = std::make_unique<SshdServer>();
    m_root = m_server->dir() / "root";
    std::filesystem::create_directory(m_root);
    SshdServer::giveToAccount(m_root);
}

std::vector<std::string> SftpSink::commands() const {
    std::vector<std::string> lines;
    std::istringstream log(m_server ? m_server->sshdLog() : std::string());
    bool loggedIn = false;
    for (std::string line; std::getline(log, line);) {
        // The flag is set before it is tested, so the "Accepted " line itself is kept and only the
        // lines before it are dropped.
        if (line.find("Accepted ") != std::string::npos) loggedIn = true;
        if (loggedIn) lines.push_back(line);
    }
    return lines;
}

std::string SftpSink::log() const { return m_server ? m_server->log() : std::string(); }

std::vector<UploadSink::Key> SftpSink::ftpKeys() const {
    int port = m_server ? m_server->port() : 0;
    return {{"Server", "127.0.0.1:" + std::to_string(port)},
            {"Login", SshdServer::kUser},
            {"PASSWORD", PasswordCodec().encode(SshdServer::kPassword)},
            {"RemoutDir", m_root.string()},
            {"Protocol", "sftp"},
            {"HostKey", m_server ? m_server->hostKey() : std::string()}};
}

}  // namespace ferrybox::test
