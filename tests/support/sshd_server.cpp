/*
 * Prepares a folder with a new host key and an authorized_keys file, then has ServerProcess run
 * the script that is given both paths. The key helpers call ssh-keygen through commandOutput, so a
 * failure there becomes an exception.
 */
#include "support/sshd_server.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/command_output.h"

namespace ferrybox::test {

bool SshdServer::available() {
    return ::geteuid() == 0 && std::filesystem::exists("/usr/sbin/sshd");
}

SshdServer::SshdServer(const std::string& authorizedKeys) {
    // sshd refuses a host key or an authorized_keys file in a folder others could write to.
    ::chmod(dir().c_str(), 0755);
    makeKey(dir() / "host_key");
    // The unnamed stream is closed at the end of this statement, so the keys are in the file
    // before the server starts.
    std::ofstream(dir() / "authorized_keys") << authorizedKeys;
    m_process = std::make_unique<ServerProcess>(
        "sshd_server.py",
        std::vector<std::string>{"--user", kUser, "--password", kPassword, "--host-key",
                                 (dir() / "host_key").string(), "--authorized-keys",
                                 (dir() / "authorized_keys").string()},
        dir());
}

// -N gives the passphrase up front, so ssh-keygen does not stop to ask for one.
void SshdServer::makeKey(const std::filesystem::path& path, const std::string& passphrase) {
    commandOutput({"ssh-keygen", "-q", "-t", "ed25519", "-N", passphrase, "-C", "ferrybox test",
                   "-f", path.string()},
                  true);
}

std::string SshdServer::fingerprintOf(const std::filesystem::path& publicKey) {
    // "256 SHA256:<base64> comment (ED25519)"
    std::istringstream line(commandOutput({"ssh-keygen", "-lf", publicKey.string()}, false));
    std::string bits, fingerprint;
    // The fingerprint is the second word; the key length before it, 256 in the example, is read
    // only to get past it.
    line >> bits >> fingerprint;
    return fingerprint;
}

// The account must exist by now, and giving a file away needs root. A failure marks the running
// test as failed but does not stop it.
void SshdServer::giveToAccount(const std::filesystem::path& path) {
    const passwd* account = ::getpwnam(kUser);
    if (!account || ::chown(path.c_str(), account->pw_uid, account->pw_gid) != 0)
        ADD_FAILURE() << "chown " << path;
}

// A log that cannot be opened gives empty text, not an exception.
std::string SshdServer::sshdLog() const {
    std::ifstream file(dir() / "sshd.log");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace ferrybox::test
