#pragma once

#include <curl/curl.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "transfer/email/attachment_source.h"
#include "transfer/email/mail_address.h"
#include "transfer/email/message_stream.h"
#include "transfer/folder_files.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

class CurlLibrary;
class ProgressSink;

// The one message of a delivery: From the sender, To the one recipient, Subject "DAZ", no body
// text, one Base64 attachment per queued file in queue order, each named after its file. The
// MIME text is written here and handed to libcurl as a plain upload: libcurl's own MIME encoder
// passes the socket one short line at a time, several times slower than the wire. Each part's
// header and source are made when the stream reaches the part, and the message's size is summed
// from the files' sizes, so a message of any number of files is held one part at a time.
class MailMessage : private MessageStream::Parts {
public:
    // files must outlive the message.
    MailMessage(MailAddress from, MailAddress to, const FolderFiles& files, ProgressSink* progress);
    ~MailMessage() override;
    MailMessage(const MailMessage&) = delete;
    MailMessage& operator=(const MailMessage&) = delete;

    // Sizes every file, so that one that is gone or unreadable fails before any connection.
    std::expected<void, TransferError> prepare();

    // Hands envelope and message to a libcurl handle. messageDomain goes into Message-ID.
    // The message must outlive the handle's transfer.
    std::expected<void, TransferError> attachTo(const CurlLibrary& curl, CURL* handle,
                                                const std::string& messageDomain);

    // The message's bytes in all, as attachTo() composed it.
    std::uint64_t size() const { return m_size; }
    // What the message is made of, as attachTo() composed it: the bytes of each file's part
    // (its part header and Base64 lines), and the bytes around them (the message's header and
    // the closing delimiter). A message of some of the files is the frame and their parts.
    std::vector<std::uint64_t> partSizes() const;
    std::uint64_t frameSize() const;

    // Why reading an attachment stopped the transfer; empty when it did not.
    const std::string& readFailure() const { return m_progress.failure; }

private:
    void releaseCurlParts();
    void composeStream(const std::string& messageDomain);

    std::size_t count() const override { return m_sizes.size(); }
    std::string textBefore(std::size_t index) const override;
    std::uint64_t bodySize(std::size_t index) const override;
    AttachmentSource& body(std::size_t index) override;

    MailAddress m_from;
    MailAddress m_to;
    const FolderFiles& m_files;
    // Of each file, as prepare() found it: the part's body is exactly this long.
    std::vector<std::uint64_t> m_sizes;
    AttachmentProgress m_progress;
    // The message's own header lines, and the delimiter they announce.
    std::string m_header;
    std::string m_boundary;
    std::optional<AttachmentSource> m_body;
    MessageStream m_stream;
    std::uint64_t m_size = 0;
    const CurlLibrary* m_curl = nullptr;
    curl_slist* m_recipients = nullptr;
};

}  // namespace ferrybox
