/*
 * Turns the options into command-line arguments, runs ftp_server.py with them as a child process,
 * and reads back the record file that the script writes. The root folder and the record both lie
 * in a temporary folder owned by the server object. settings() gives the client side that matches
 * the running server, so a test changes just the field it is about.
 */
#include "ftp_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "support/test_certificates.h"

namespace ferrybox::test {

// The setters return the object itself so that calls can be chained; those for STOR add a name
// with each call instead of replacing the last.
FtpTestServerOptions& FtpTestServerOptions::refusing(std::string name) {
    refuseStor.push_back(std::move(name));
    return *this;
}
FtpTestServerOptions& FtpTestServerOptions::stalling(std::string name) {
    stallStor.push_back(std::move(name));
    return *this;
}
FtpTestServerOptions& FtpTestServerOptions::cutting(std::string name) {
    cutStor.push_back(std::move(name));
    return *this;
}
FtpTestServerOptions& FtpTestServerOptions::exitingDuring(std::string name) {
    exitDuringStor.push_back(std::move(name));
    return *this;
}
FtpTestServerOptions& FtpTestServerOptions::loginIn(std::string dir) {
    loginDir = std::move(dir);
    return *this;
}
FtpTestServerOptions& FtpTestServerOptions::refusingEmptyCwd() {
    refuseEmptyCwd = true;
    return *this;
}
FtpTestServerOptions& FtpTestServerOptions::refusingRenameOver() {
    refuseRenameOver = true;
    return *this;
}

FtpTestServerOptions& FtpTestServerOptions::withoutUtf8() {
    noUtf8 = true;
    return *this;
}
FtpTestServerOptions& FtpTestServerOptions::withoutSize() {
    noSize = true;
    return *this;
}

FtpTestServerOptions& FtpTestServerOptions::stayingAfterQuit() {
    stayAfterQuit = true;
    return *this;
}

FtpTestServerOptions& FtpTestServerOptions::withTls(std::string certificate) {
    tlsCertificate = std::move(certificate);
    return *this;
}

// m_root and m_record are built from m_dir and rely on it being declared before them. The same
// order destroys m_process before the folder.
FtpTestServer::FtpTestServer(FtpTestServerOptions options)
    : m_root(m_dir / "root"),
      m_record(m_dir / "record.txt"),
      m_tls(!options.tlsCertificate.empty()) {
    // The leading slash has to go, since joining an absolute path would drop m_root: "/home"
    // becomes m_root/home, and "/" becomes m_root itself. An empty loginDir would make substr
    // throw.
    std::filesystem::create_directories(m_root / options.loginDir.substr(1));
    std::vector<std::string> arguments = {
        "--root", m_root.string(), "--record", m_record.string(), "--user",
        kUser,    "--password",    kPassword,  "--login-dir",     options.loginDir};
    for (const auto& name : options.refuseStor)
        arguments.insert(arguments.end(), {"--refuse-stor", name});
    for (const auto& name : options.stallStor)
        arguments.insert(arguments.end(), {"--stall-stor", name});
    for (const auto& name : options.cutStor)
        arguments.insert(arguments.end(), {"--cut-stor", name});
    for (const auto& name : options.exitDuringStor)
        arguments.insert(arguments.end(), {"--exit-during-stor", name});
    if (options.refuseEmptyCwd) arguments.push_back("--refuse-empty-cwd");
    if (options.refuseRenameOver) arguments.push_back("--refuse-rename-over");
    if (options.noUtf8) arguments.push_back("--no-utf8");
    if (options.noSize) arguments.push_back("--no-size");
    if (options.stayAfterQuit) arguments.push_back("--stay-after-quit");
    if (m_tls) {
        const auto& certificates = TestCertificates::get();
        arguments.insert(arguments.end(),
                         {"--tls", certificates.file(options.tlsCertificate + ".pem").string(),
                          certificates.file(options.tlsCertificate + ".key").string()});
    }
    // Started last, when the login folder exists and the argument list is complete.
    m_process = std::make_unique<ServerProcess>("ftp_server.py", arguments, m_dir.path());
}

std::string FtpTestServer::address() const { return "127.0.0.1:" + std::to_string(port()); }

std::vector<std::string> FtpTestServer::commands() const {
    // The last two numbers encode the client's port, which differs between runs: "PORT
    // 127,0,0,1,200,13" is kept as "PORT 127,0,0,1".
    static const std::regex portNumbers(R"(^(PORT \d+,\d+,\d+,\d+),\d+,\d+$)");
    std::vector<std::string> lines;
    // Read from the start at each call; if the file cannot be opened, the list is empty.
    std::ifstream record(m_record);
    for (std::string line; std::getline(record, line);)
        lines.push_back(std::regex_replace(line, portNumbers, "$1"));
    return lines;
}

LiveSettings FtpTestServer::settings(const std::string& remoteDir) const {
    LiveSettings settings;
    settings.ftpServer = address();
    settings.ftpLogin = kUser;
    settings.ftpPassBox = kPassword;
    settings.ftpPassive = true;
    settings.ftpRemoteDir = remoteDir;
    settings.ftpTls = m_tls;
    // Without the test CA the client would reject the server's certificate.
    if (m_tls) settings.ftpCaFile = TestCertificates::get().file("ca.pem").string();
    return settings;
}

int closedPort() {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind lets the system pick a free one and getsockname reads which it
    // was. Closing the socket leaves that port without a listener.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(socket);
    // The port is stored in network byte order.
    return ntohs(address.sin_port);
}

}  // namespace ferrybox::test
