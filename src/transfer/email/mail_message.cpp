#include "transfer/email/mail_message.h"

#include <ctime>
#include <system_error>

#include "platform/curl_library.h"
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
    // Parts exist only once attachTo() has been given the library.
    if (!m_curl) return;
    m_curl->mimeFree(m_mime);
    m_curl->slistFreeAll(m_headers);
    m_curl->slistFreeAll(m_recipients);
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
        m_sources.push_back(std::make_unique<AttachmentSource>(m_files[i], size, i + 1,
                                                               m_files.size(), m_progress));
        m_progress.totalBytes += size;
    }
    return {};
}

std::expected<void, std::string> MailMessage::attachTo(const CurlLibrary& curl, CURL* handle,
                                                       const std::string& messageDomain) {
    // A second attempt on a new connection starts from a clean slate.
    releaseCurlParts();
    m_curl = &curl;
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
    for (const auto& line : headerLines) m_headers = curl.slistAppend(m_headers, line.c_str());
    m_recipients = curl.slistAppend(m_recipients, m_to.envelope.c_str());
    if (!m_headers || !m_recipients) return std::unexpected("Недостаточно памяти для письма");

    m_mime = curl.mimeInit(handle);
    if (!m_mime) return std::unexpected("Недостаточно памяти для письма");
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        auto added = addAttachment(curl, m_mime, *m_sources[i], m_files[i]);
        if (!added) return added;
    }

    curl.easySetopt(handle, CURLOPT_MAIL_FROM, m_from.envelope.c_str());
    curl.easySetopt(handle, CURLOPT_MAIL_RCPT, m_recipients);
    curl.easySetopt(handle, CURLOPT_HTTPHEADER, m_headers);
    curl.easySetopt(handle, CURLOPT_MIMEPOST, m_mime);
    return {};
}

std::expected<void, std::string> MailMessage::addAttachment(const CurlLibrary& curl,
                                                            curl_mime* mime,
                                                            AttachmentSource& source,
                                                            const std::filesystem::path& file) {
    auto name = file.filename().string();
    curl_mimepart* part = curl.mimeAddpart(mime);
    curl_slist* partHeaders = curl.slistAppend(nullptr, attachmentDisposition(name).c_str());
    // libcurl counts in curl_off_t; a file larger than that cannot exist on this system.
    auto size = static_cast<curl_off_t>(source.size());
    if (!part || !partHeaders ||
        curl.mimeDataCb(part, size, &AttachmentSource::read, &AttachmentSource::seek, nullptr,
                        &source) != CURLE_OK ||
        curl.mimeType(part, attachmentContentType(name).c_str()) != CURLE_OK ||
        curl.mimeEncoder(part, "base64") != CURLE_OK ||
        curl.mimeHeaders(part, partHeaders, 1) != CURLE_OK) {
        curl.slistFreeAll(partHeaders);
        return std::unexpected("Не удалось подготовить вложение " + DisplayPath(file));
    }
    return {};
}

}  // namespace ferrybox
