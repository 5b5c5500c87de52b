#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ferrybox::test {

// One attachment of a stored message, as a mail program decodes it.
struct MailAttachment {
    std::string message;  // the stored message's file name
    std::string name;     // the attachment's file name; empty when the message was unreadable
    std::size_t size = 0;
    std::string sha256;  // lower-case hex
};

// Every attachment of every message in folder, messages in name order.
std::vector<MailAttachment> readMailAttachments(const std::filesystem::path& folder);

// The same for a folder that only ever gains messages: each message is read once.
class MailFolderReader {
public:
    explicit MailFolderReader(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    const std::vector<MailAttachment>& attachments();

private:
    std::filesystem::path m_folder;
    std::vector<std::string> m_read;
    std::vector<MailAttachment> m_attachments;
};

// Lower-case hex SHA-256 of bytes, to compare with MailAttachment::sha256.
std::string sha256Hex(std::string_view bytes);

}  // namespace ferrybox::test
