#include "transfer/email/mail_message.h"

#include <ctime>
#include <system_error>

#include "transfer/display_path.h"
#include "transfer/email/mail_headers.h"

namespace ferrybox {
namespace {

constexpr char kSubject[] = "DAZ";

std::string unreadable(const std::filesystem::path& file, const std::string& why) {
    return "Не удалось прочитать файл " + DisplayPath(file) + ": " + why;
}

}  // namespace

MailMessage::MailMessage(MailAddress from, MailAddress to, std::vector<std::filesystem::path> files,
                         ProgressSink* progress)
    : m_from(std::move(from)), m_to(std::move(to)), m_files(std::move(files)) {
    m_progress.sink = progress;
}

MailMessage::~MailMessage() { releaseCurlParts(); }

void MailMessage::releaseCurlParts() {
    curl_mime_free(m_mime);
    curl_slist_free_all(m_headers);
    curl_slist_free_all(m_recipients);
    m_mime = nullptr;
    m_headers = nullptr;
    m_recipients = nullptr;
}

std::expected<void, std::string> MailMessage::prepare() {
    m_sources.clear();
    m_progress.totalBytes = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(m_files[i], error))
            return std::unexpected(
                unreadable(m_files[i], error ? error.message() : "это не обычный файл"));
        auto size = std::filesystem::file_size(m_files[i], error);
        if (error) return std::unexpected(unreadable(m_files[i], error.message()));
        m_sources.push_back(
            std::make_unique<AttachmentSource>(m_files[i], size, i + 1, m_files.size(), m_progress));
        m_progress.totalBytes += size;
    }
    return {};
}

std::expected<void, std::string> MailMessage::attachTo(CURL* handle,
                                                       const std::string& messageDomain) {
    // A second attempt on a new connection starts from a clean slate.
    releaseCurlParts();
    m_progress.sentBytes = 0;
    m_progress.failure.clear();

    auto now = std::time(nullptr);
    const std::string headerLines[] = {
        mailDateHeader(now),
        mailboxHeader("From", m_from.headerText),
        mailboxHeader("To", m_to.headerText),
        std::string("Subject: ") + kSubject,
        messageIdHeader(messageDomain, now),
        "MIME-Version: 1.0",
    };
    for (const auto& line : headerLines) m_headers = curl_slist_append(m_headers, line.c_str());
    m_recipients = curl_slist_append(m_recipients, m_to.envelope.c_str());
    if (!m_headers || !m_recipients) return std::unexpected("Недостаточно памяти для письма");

    m_mime = curl_mime_init(handle);
    if (!m_mime) return std::unexpected("Недостаточно памяти для письма");
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        auto added = addAttachment(m_mime, *m_sources[i], m_files[i]);
        if (!added) return added;
    }

    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, m_from.envelope.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, m_recipients);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, m_mime);
    return {};
}

std::expected<void, std::string> MailMessage::addAttachment(curl_mime* mime, AttachmentSource& source,
                                                            const std::filesystem::path& file) {
    auto name = file.filename().string();
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_slist* partHeaders = curl_slist_append(nullptr, attachmentDisposition(name).c_str());
    // libcurl counts in curl_off_t; a file larger than that cannot exist on this system.
    auto size = static_cast<curl_off_t>(source.size());
    if (!part || !partHeaders ||
        curl_mime_data_cb(part, size, &AttachmentSource::read, &AttachmentSource::seek, nullptr,
                          &source) != CURLE_OK ||
        curl_mime_type(part, attachmentContentType(name).c_str()) != CURLE_OK ||
        curl_mime_encoder(part, "base64") != CURLE_OK ||
        curl_mime_headers(part, partHeaders, 1) != CURLE_OK) {
        curl_slist_free_all(partHeaders);
        return std::unexpected("Не удалось подготовить вложение " + DisplayPath(file));
    }
    return {};
}

}  // namespace ferrybox
