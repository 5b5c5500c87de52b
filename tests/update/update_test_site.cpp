/*
 * Sets up a folder, a signer and a server process over one temporary directory. publish() writes
 * into the folder the server was given as its root, and requests() reads back the record file the
 * server was told to write.
 */
#include "update/update_test_site.h"

#include <sstream>

namespace ferrybox::test {

// The comma expression creates the folder before m_folder is set, so it exists when the server
// starts last, in the body.
UpdateTestSite::UpdateTestSite(std::vector<std::string> serverArguments)
    : m_folder((std::filesystem::create_directory(m_dir / "site"), m_dir / "site")),
      m_signer(m_dir.path()),
      m_record(m_dir / "requests.txt") {
    std::vector<std::string> arguments = {"--root", m_folder.string(), "--record",
                                          m_record.string()};
    arguments.insert(arguments.end(), serverArguments.begin(), serverArguments.end());
    m_server = std::make_unique<ServerProcess>("http_server.py", arguments, m_dir.path());
}

std::string UpdateTestSite::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_server->port()) + "/";
}

void UpdateTestSite::publish(std::string_view name, std::string_view bytes, Signing signing) {
    auto path = m_folder / std::string(name);
    writeFile(path, bytes);
    if (signing != Signing::None) m_signer.sign(path, signing == Signing::Legacy);
}

std::vector<std::string> UpdateTestSite::requests() const {
    std::vector<std::string> lines;
    std::error_code error;
    // Without a record file the answer is an empty list, not an error.
    if (!std::filesystem::exists(m_record, error)) return lines;
    std::istringstream text(readFile(m_record));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

}  // namespace ferrybox::test
