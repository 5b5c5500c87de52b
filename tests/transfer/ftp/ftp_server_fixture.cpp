/*
 * Keeps one server per test: starting another replaces it, which invalidates references to the
 * former, and a failed test prints the log and commands of the last.
 */
#include "ftp_server_fixture.h"

#include <iostream>
#include <utility>

namespace ferrybox::test {

void FtpServerFixture::TearDown() {
    if (HasFailure() && m_server) {
        std::cout << "--- FTP server log\n" << m_server->log() << "--- commands\n";
        for (const auto& line : m_server->commands()) std::cout << line << "\n";
    }
}

FtpTestServer& FtpServerFixture::startServer(FtpTestServerOptions options) {
    m_server.emplace(std::move(options));
    return *m_server;
}

}  // namespace ferrybox::test
