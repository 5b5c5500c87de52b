/*
 * Starts the FTP server script in a temporary directory of its own and answers questions about the
 * uploads from the command record the script writes there.
 */
#include "ftp_sink.h"

#include <algorithm>
#include <fstream>

#include "settings/password_codec.h"

namespace ferrybox::test {

FtpSink::FtpSink(std::vector<std::string> options)
    : m_root(m_dir / "root"), m_record(m_dir / "commands.txt") {
    // The upload root is created before the server starts, as its path is passed on the command
    // line.
    std::filesystem::create_directory(m_root);
    options.insert(options.end(), {"--root", m_root.string(), "--record", m_record.string(),
                                   "--user", kUser, "--password", kPassword});
    m_process = std::make_unique<ServerProcess>("ftp_server.py", std::move(options), m_dir.path());
}

std::string FtpSink::address() const { return "127.0.0.1:" + std::to_string(m_process->port()); }

std::vector<std::string> FtpSink::commands() const {
    std::vector<std::string> lines;
    // Read afresh on each call, so the result grows with the session; a record that cannot be
    // opened gives no lines.
    std::ifstream record(m_record);
    for (std::string line; std::getline(record, line);) lines.push_back(line);
    return lines;
}

int FtpSink::storCount(const std::string& name) const {
    auto lines = commands();
    // Whole lines are compared, so "STOR F1.txt.part" does not count for F1.txt.
    return static_cast<int>(std::ranges::count(lines, "STOR " + name));
}

std::vector<UploadSink::Key> FtpSink::ftpKeys() const {
    return {{"Server", address()},
            {"Login", kUser},
            {"PASSWORD", PasswordCodec().encode(kPassword)},
            {"RemoutDir", "/"},
            {"PassMode", "1"}};
}

}  // namespace ferrybox::test
