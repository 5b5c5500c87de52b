#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/server_process.h"
#include "support/test_certificates.h"

namespace ferrybox::test {

// One message as a mail program reads it back (Python's email package).
struct ReadMessage {
    std::vector<std::string> headers;  // "Name: value" for the headers of interest
    std::string contentType;
    int longestLine = 0;
    int bodyTexts = 0;
    std::vector<std::string> attachmentNames;  // in order
    std::vector<std::string> attachmentBytes;  // decoded, same order

    bool hasHeader(const std::string& line) const;
    bool hasHeaderNamed(const std::string& name) const;
};

// tests/servers/smtp_server.py on 127.0.0.1 with its own folder for the command record and the
// stored messages.
class SmtpTestServer {
public:
    explicit SmtpTestServer(std::vector<std::string> options = {});

    int port() const { return m_server->port(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
    // Every command line received so far, in order; login payloads appear as "<auth payload>".
    std::vector<std::string> commands() const;
    bool received(const std::string& commandStart) const;
    std::vector<std::filesystem::path> messages() const;
    std::string log() const { return m_server->log(); }
    void stop() { m_server->stop(); }

private:
    std::filesystem::path m_folder;
    std::unique_ptr<ServerProcess> m_server;
};

// Options that make the server offer STARTTLS with one of the test certificates.
std::vector<std::string> tlsOptions(const std::string& certificate);

ReadMessage readMessage(const std::filesystem::path& message, const std::filesystem::path& workDir);

}  // namespace ferrybox::test
