/*
 * Runs a mail server script as a separate process for tests and reads back what it left on disk.
 * The constructor puts a command record and a mail directory into a folder made for that server
 * and passes both paths as options; the query methods read those paths again on each call, so a
 * result is a snapshot of that moment. Separately, a stored message goes through a second Python
 * script whose output lines become a ReadMessage, with attachment bytes handed over as files.
 */
#include "smtp_test_server.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/command_output.h"
#include "support/hex_text.h"
#include "support/temp_dir.h"

namespace ferrybox::test {
namespace {

std::string script(const std::string& name) {
    return std::string(FERRYBOX_TEST_SERVERS_DIR) + "/smtp/" + name;
}

}  // namespace

bool ReadMessage::hasHeader(const std::string& line) const {
    return std::ranges::find(headers, line) != headers.end();
}

bool ReadMessage::hasHeaderNamed(const std::string& name) const {
    // The colon and blank belong to the match, so "To" does not match "Topic: x". Case counts.
    return std::ranges::any_of(headers, [&](const auto& h) { return h.starts_with(name + ": "); });
}

SmtpTestServer::SmtpTestServer(std::vector<std::string> options) {
    // Static, so the root outlives the individual servers, and the serial keeps their folders
    // apart: server1, server2 and so on.
    static TempDir root;
    static int serial = 0;
    m_folder = root / ("server" + std::to_string(++serial));
    // The mail directory has to exist even before the first message, because messages() iterates
    // over it and directory_iterator throws on a missing one.
    std::filesystem::create_directories(m_folder / "mail");
    options.insert(options.end(), {"--record", (m_folder / "commands.txt").string(), "--maildir",
                                   (m_folder / "mail").string()});
    m_server = std::make_unique<ServerProcess>("smtp_server.py", std::move(options), m_folder);
}

std::vector<std::string> SmtpTestServer::commands() const {
    std::vector<std::string> lines;
    // If the record does not exist yet, the stream fails to open and the result is an empty list,
    // not an error.
    std::ifstream record(m_folder / "commands.txt");
    for (std::string line; std::getline(record, line);) lines.push_back(line);
    return lines;
}

bool SmtpTestServer::received(const std::string& commandStart) const {
    auto lines = commands();
    return std::ranges::any_of(lines, [&](const auto& l) { return l.starts_with(commandStart); });
}

std::vector<std::filesystem::path> SmtpTestServer::messages() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder / "mail"))
        if (entry.path().extension() == ".eml") files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::ranges::sort(files);
    return files;
}

std::vector<std::string> tlsOptions(const std::string& certificate) {
    const auto& certificates = TestCertificates::get();
    return {"--cert", certificates.file(certificate + ".pem").string(), "--key",
            certificates.file(certificate + ".key").string()};
}

ReadMessage readMessage(const std::filesystem::path& message,
                        const std::filesystem::path& workDir) {
    auto outDir = workDir / "attachments";
    std::istringstream output(commandOutput(
        {FERRYBOX_TEST_PYTHON, script("read_message.py"), message.string(), outDir.string()},
        true));
    ReadMessage result;
    for (std::string line; std::getline(output, line);) {
        // "header Subject: x" gives kind "header" and rest "Subject: x"; a line without a blank is
        // all kind, with an empty rest.
        auto space = line.find(' ');
        auto kind = line.substr(0, space);
        auto rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (kind == "header")
            result.headers.push_back(rest);
        else if (kind == "content-type")
            result.contentType = rest;
        else if (kind == "longest-line")
            result.longestLine = std::stoi(rest);
        else if (kind == "body-text")
            result.bodyTexts = std::stoi(rest);
        else if (kind == "attachment") {
            // The rest is a file name inside outDir, a blank, then the attachment's own name in
            // hex: "0 612e747874" means file "0", named "a.txt".
            auto nameAt = rest.find(' ');
            result.attachmentNames.push_back(fromHex(rest.substr(nameAt + 1)));
            result.attachmentBytes.push_back(readFile(outDir / rest.substr(0, nameAt)));
        }
    }
    return result;
}

}  // namespace ferrybox::test
