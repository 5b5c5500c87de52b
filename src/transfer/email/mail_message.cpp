#include "transfer/email/mail_message.h"

#include <cstdio>
#include <ctime>
#include <random>
#include <system_error>

#include "platform/curl_library.h"
#include "platform/path_text.h"
#include "transfer/display_path.h"
#include "transfer/email/mail_headers.h"
#include "transfer/email/mime_base64.h"

namespace ferrybox {
namespace {

constexpr char kSubject[] = "DAZ";

// Base64 lines hold no dash and every header line starts with a field name or a blank, so no
// line of the message can be taken for a delimiter.
std::string mimeBoundary() {
    std::random_device random;
    char boundary[48];
    std::snprintf(boundary, sizeof boundary, "------------%08x%08x", random(), random());
    return boundary;
}

TransferError unreadable(const std::filesystem::path& file, const std::string& why) {
    return TransferError{TransferError::Kind::LocalFile,
                         "Не удалось прочитать файл " + DisplayPath(file) + ": " + why};
}

}  // namespace

MailMessage::MailMessage(MailAddress from, MailAddress to, const FolderFiles& files,
                         ProgressSink* progress)
    : m_from(std::move(from)), m_to(std::move(to)), m_files(files) {
    m_progress.sink = progress;
}

MailMessage::~MailMessage() { releaseCurlParts(); }

void MailMessage::releaseCurlParts() {
    // Parts exist only once attachTo() has been given the library.
    if (!m_curl) return;
    m_curl->slistFreeAll(m_recipients);
    m_recipients = nullptr;
}

std::expected<void, TransferError> MailMessage::prepare() {
    m_sizes.clear();
    m_sizes.reserve(m_files.size());
    m_progress.totalBytes = 0;
    for (const auto& name : m_files.names) {
        auto file = m_files.pathOf(name);
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            return std::unexpected(
                unreadable(file, error ? error.message() : "это не обычный файл"));
        auto size = std::filesystem::file_size(file, error);
        if (error) return std::unexpected(unreadable(file, error.message()));
        m_sizes.push_back(size);
        m_progress.totalBytes += size;
    }
    return {};
}

std::expected<void, TransferError> MailMessage::attachTo(const CurlLibrary& curl, CURL* handle,
                                                         const std::string& messageDomain) {
    // A second attempt on a new connection starts from a clean slate.
    releaseCurlParts();
    m_curl = &curl;
    m_progress.sentBytes = 0;
    m_progress.failure.clear();

    m_recipients = curl.slistAppend(m_recipients, m_to.envelope.c_str());
    if (!m_recipients)
        return std::unexpected(
            TransferError{TransferError::Kind::Library, "Недостаточно памяти для письма"});
    composeStream(messageDomain);

    curl.easySetopt(handle, CURLOPT_MAIL_FROM, m_from.envelope.c_str());
    curl.easySetopt(handle, CURLOPT_MAIL_RCPT, m_recipients);
    // An SMTP upload: libcurl doubles a dot at the start of a line and ends the message with
    // CR LF "." CR LF itself.
    curl.easySetopt(handle, CURLOPT_UPLOAD, 1L);
    curl.easySetopt(handle, CURLOPT_READFUNCTION, &MessageStream::read);
    curl.easySetopt(handle, CURLOPT_READDATA, &m_stream);
    curl.easySetopt(handle, CURLOPT_SEEKFUNCTION, &MessageStream::seek);
    curl.easySetopt(handle, CURLOPT_SEEKDATA, &m_stream);
    curl.easySetopt(handle, CURLOPT_UPLOAD_BUFFERSIZE,
                    static_cast<long>(MessageStream::kReadBytes));
    // The exact length: it goes into SIZE= where the server lists SIZE, and libcurl fails a
    // transfer that ends short of it.
    m_size = m_stream.size();
    curl.easySetopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_size));
    return {};
}

std::vector<std::uint64_t> MailMessage::partSizes() const {
    std::vector<std::uint64_t> sizes;
    sizes.reserve(count());
    for (std::size_t index = 0; index < count(); ++index) {
        auto before = textBefore(index).size() - (index == 0 ? m_header.size() : 0);
        sizes.push_back(before + bodySize(index));
    }
    return sizes;
}

std::uint64_t MailMessage::frameSize() const {
    return m_header.size() + textBefore(count()).size() - (count() == 0 ? m_header.size() : 0);
}

void MailMessage::composeStream(const std::string& messageDomain) {
    auto now = std::time(nullptr);
    m_boundary = mimeBoundary();
    m_header.clear();
    for (const auto& line :
         {mailDateHeader(now), mailboxHeader("From", m_from.headerText),
          mailboxHeader("To", m_to.headerText), std::string("Subject: ") + kSubject,
          messageIdHeader(messageDomain, now), std::string("MIME-Version: 1.0"),
          "Content-Type: multipart/mixed; boundary=" + m_boundary})
        m_header += line + "\r\n";

    m_stream = MessageStream(*this);
    // A second attempt reads every file from its start again.
    m_body.reset();
}

std::string MailMessage::textBefore(std::size_t index) const {
    std::string text = index == 0 ? m_header : std::string();
    // The line break before a delimiter belongs to it, so a body ends without one; before the
    // first one it makes the blank line that ends the header.
    if (index == count()) return text + "\r\n--" + m_boundary + "--\r\n";
    auto name = PathText::ofNative(m_files.names[index]);
    return text + "\r\n--" + m_boundary + "\r\nContent-Type: " + attachmentContentType(name) +
           "\r\nContent-Transfer-Encoding: base64\r\n" + attachmentDisposition(name) + "\r\n\r\n";
}

std::uint64_t MailMessage::bodySize(std::size_t index) const {
    return MimeBase64::linesSize(m_sizes[index]);
}

AttachmentSource& MailMessage::body(std::size_t index) {
    // The part before has been read to its end and closed its file.
    m_body.emplace(m_files.pathAt(index), m_sizes[index], index + 1, m_files.size(), m_progress);
    return *m_body;
}

}  // namespace ferrybox
