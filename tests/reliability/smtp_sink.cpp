/*
 * Runs the Python SMTP server with its mail and command record in a temporary folder, and reads
 * the record back from there. It also makes the test certificates on first use.
 */
#include "smtp_sink.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace ferrybox::test {

SmtpSink::SmtpSink(std::vector<std::string> options)
    : m_mail(m_dir / "mail"), m_record(m_dir / "commands.txt") {
    std::filesystem::create_directory(m_mail);
    options.insert(options.end(),
                   {"--record", m_record.string(), "--maildir", m_mail.string(), "--auth", "none"});
    m_process = std::make_unique<ServerProcess>("smtp_server.py", std::move(options), m_dir.path());
}

std::string SmtpSink::address() const { return "127.0.0.1:" + std::to_string(m_process->port()); }

std::vector<std::string> SmtpSink::commands() const {
    std::vector<std::string> lines;
    std::ifstream record(m_record);
    for (std::string line; std::getline(record, line);) lines.push_back(line);
    return lines;
}

std::filesystem::path testCertificate(const std::string& name) {
    // The folder must exist before the script writes into it, hence this order. A static whose
    // initialiser throws stays uninitialised, so the next call runs the script again.
    static TempDir folder;
    static const bool made = [] {
        std::string command = std::string(FERRYBOX_TEST_PYTHON) + " '" + FERRYBOX_TEST_SERVERS_DIR +
                              "/smtp/make_certs.py' '" + folder.path().string() + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot make certificates");
        return true;
    }();
    (void)made;
    return folder / name;
}

}  // namespace ferrybox::test
