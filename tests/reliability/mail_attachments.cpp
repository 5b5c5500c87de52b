/*
 * Turns a folder of stored messages into attachment records by running a Python script and parsing
 * its output. readMailAttachments() passes no names and takes the whole folder, while
 * MailFolderReader passes only the messages it has not read and appends the result to its own
 * list.
 */
#include "mail_attachments.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "support/command_output.h"
#include "support/hex_text.h"

namespace ferrybox::test {
namespace {

std::string runReader(const std::filesystem::path& folder, const std::vector<std::string>& names) {
    std::vector<std::string> argv{FERRYBOX_TEST_PYTHON,
                                  std::string(FERRYBOX_RELIABILITY_DIR) + "/mail_attachments.py",
                                  folder.string()};
    argv.insert(argv.end(), names.begin(), names.end());
    return test::commandOutput(argv, false);
}

std::vector<MailAttachment> parseAttachments(const std::string& output) {
    std::vector<MailAttachment> attachments;
    std::istringstream lines(output);
    // Each line holds the message name, the attachment name in hex, the size and the digest, split
    // at white space. Hex keeps a name with spaces in one word; "unreadable" in its place leaves
    // the other fields at their defaults.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        MailAttachment attachment;
        std::string nameHex;
        words >> attachment.message >> nameHex;
        if (nameHex != "unreadable") {
            attachment.name = fromHex(nameHex);
            words >> attachment.size >> attachment.sha256;
        }
        attachments.push_back(std::move(attachment));
    }
    return attachments;
}

}  // namespace

std::vector<MailAttachment> readMailAttachments(const std::filesystem::path& folder) {
    return parseAttachments(runReader(folder, {}));
}

const std::vector<MailAttachment>& MailFolderReader::attachments() {
    std::vector<std::string> fresh;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
        auto name = entry.path().filename().string();
        if (name.ends_with(".eml") && std::ranges::find(m_read, name) == m_read.end())
            fresh.push_back(name);
    }
    // Needed for correctness as well as speed: an empty name list makes the script read the whole
    // folder, which would append every attachment again.
    if (fresh.empty()) return m_attachments;
    auto added = parseAttachments(runReader(m_folder, fresh));
    m_attachments.insert(m_attachments.end(), added.begin(), added.end());
    // Marked as read only after parsing, so an exception before this leaves the messages for the
    // next call.
    m_read.insert(m_read.end(), fresh.begin(), fresh.end());
    return m_attachments;
}

std::string sha256Hex(std::string_view bytes) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size());
    // Two digits per byte plus the terminating zero: 32 bytes need 65 characters.
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return hex.data();
}

}  // namespace ferrybox::test
