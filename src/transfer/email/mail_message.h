#pragma once

#include <curl/curl.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "transfer/email/attachment_source.h"
#include "transfer/email/mail_address.h"
#include "transfer/email/message_stream.h"

namespace ferrybox {

class CurlLibrary;
class ProgressSink;

// The one message of a delivery: From the sender, To the one recipient, Subject "DAZ", no body
// text, one Base64 attachment per queued file in queue order, each named after its file. The
// MIME text is written here and handed to libcurl as a plain upload: libcurl's own MIME encoder
// passes the socket one short line at a time, several times slower than the wire.
class MailMessage {
public:
    MailMessage(MailAddress from, MailAddress to, std::vector<std::filesystem::path> files,
                ProgressSink* progress);
    ~MailMessage();
    MailMessage(const MailMessage&) = delete;
    MailMessage& operator=(const MailMessage&) = delete;

    // Sizes every file, so that one that is gone or unreadable fails before any connection.
    std::expected<void, std::string> prepare();

    // Hands envelope and message to a libcurl handle. messageDomain goes into Message-ID.
    // The message must outlive the handle's transfer.
    std::expected<void, std::string> attachTo(const CurlLibrary& curl, CURL* handle,
                                              const std::string& messageDomain);

    // Why reading an attachment stopped the transfer; empty when it did not.
    const std::string& readFailure() const { return m_progress.failure; }

private:
    void releaseCurlParts();
    void composeStream(const std::string& messageDomain);

    MailAddress m_from;
    MailAddress m_to;
    std::vector<std::filesystem::path> m_files;
    AttachmentProgress m_progress;
    std::vector<std::unique_ptr<AttachmentSource>> m_sources;
    MessageStream m_stream;
    const CurlLibrary* m_curl = nullptr;
    curl_slist* m_recipients = nullptr;
};

}  // namespace ferrybox
