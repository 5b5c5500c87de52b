#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "support/server_process.h"
#include "support/temp_dir.h"

namespace ferrybox::test {

// OpenSSH's own sshd (tests/servers/sshd_server.py) on 127.0.0.1 with an ed25519 host key, an
// account and a configuration of the test's own, in a folder of its own. sshd checks the
// passwords of real accounts only, and only root may add the test's: where available() is
// false the tests skip.
class SshdServer {
public:
    static constexpr char kUser[] = "ferrybox-sftp";
    static constexpr char kPassword[] = "Sftp-Pass-1";

    static bool available();
    // authorizedKeys: the public keys the account may also log in with, one per line.
    explicit SshdServer(const std::string& authorizedKeys = "");

    // A new ed25519 key pair at path and path.pub.
    static void makeKey(const std::filesystem::path& path, const std::string& passphrase = "");
    // "SHA256:<base64>", as ssh-keygen -lf prints it for the public key file.
    static std::string fingerprintOf(const std::filesystem::path& publicKey);
    static void giveToAccount(const std::filesystem::path& path);

    const std::filesystem::path& dir() const { return m_dir.path(); }
    int port() const { return m_process->port(); }
    // The fingerprint of the key the server shows.
    std::string hostKey() const { return fingerprintOf(dir() / "host_key.pub"); }
    // sshd's own log (LogLevel VERBOSE).
    std::string sshdLog() const;
    // The starter's output and sshd's log, for a failing test to print.
    std::string log() const { return m_process->log() + sshdLog(); }

private:
    TempDir m_dir;
    std::unique_ptr<ServerProcess> m_process;
};

}  // namespace ferrybox::test
