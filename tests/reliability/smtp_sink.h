#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/server_process.h"
#include "support/temp_dir.h"

namespace ferrybox::test {

// tests/servers/smtp_server.py on 127.0.0.1, with whatever fault options a test gives it. Every
// accepted message is stored as one file in mailFolder(); every command line is kept in a record.
class SmtpSink {
public:
    explicit SmtpSink(std::vector<std::string> options = {});

    // "127.0.0.1:<port>"
    std::string address() const;
    const std::filesystem::path& mailFolder() const { return m_mail; }
    std::vector<std::string> commands() const;
    std::string log() const { return m_process->log(); }

private:
    TempDir m_dir;
    std::filesystem::path m_mail;
    std::filesystem::path m_record;
    std::unique_ptr<ServerProcess> m_process;
};

// The certificates made by tests/servers/smtp/make_certs.py, once per test program.
std::filesystem::path testCertificate(const std::string& name);

}  // namespace ferrybox::test
