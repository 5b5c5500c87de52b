#include "sftp_sink.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "settings/password_codec.h"
#include "support/command_output.h"

namespace ferrybox::test {

bool SftpSink::available() { return ::geteuid() == 0 && std::filesystem::exists("/usr/sbin/sshd"); }

SftpSink::SftpSink() : m_root(m_dir / "root") {
    if (!available()) return;
    ::chmod(m_dir.path().c_str(), 0755);
    commandOutput(
        {"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", (m_dir / "host_key").string()}, true);
    std::ofstream(m_dir / "authorized_keys").close();
    std::istringstream fingerprint(
        commandOutput({"ssh-keygen", "-lf", (m_dir / "host_key.pub").string()}, false));
    std::string bits;
    fingerprint >> bits >> m_hostKey;
    m_process = std::make_unique<ServerProcess>(
        "sshd_server.py",
        std::vector<std::string>{"--user", kUser, "--password", kPassword, "--host-key",
                                 (m_dir / "host_key").string(), "--authorized-keys",
                                 (m_dir / "authorized_keys").string()},
        m_dir.path());
    std::filesystem::create_directory(m_root);
    if (const passwd* account = ::getpwnam(kUser))
        (void)::chown(m_root.c_str(), account->pw_uid, account->pw_gid);
}

std::vector<std::string> SftpSink::commands() const {
    std::vector<std::string> lines;
    std::ifstream log(m_dir / "sshd.log");
    bool loggedIn = false;
    for (std::string line; std::getline(log, line);) {
        if (line.find("Accepted ") != std::string::npos) loggedIn = true;
        if (loggedIn) lines.push_back(line);
    }
    return lines;
}

std::string SftpSink::log() const {
    std::ifstream file(m_dir / "sshd.log");
    std::ostringstream text;
    text << file.rdbuf();
    return (m_process ? m_process->log() : std::string()) + text.str();
}

std::vector<UploadSink::Key> SftpSink::ftpKeys() const {
    int port = m_process ? m_process->port() : 0;
    return {{"Server", "127.0.0.1:" + std::to_string(port)},
            {"Login", kUser},
            {"PASSWORD", PasswordCodec().encode(kPassword)},
            {"RemoutDir", m_root.string()},
            {"Protocol", "sftp"},
            {"HostKey", m_hostKey}};
}

}  // namespace ferrybox::test
