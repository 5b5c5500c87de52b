#include "transfer/email/attachment_source.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "transfer/display_path.h"
#include "transfer/progress_sink.h"

namespace ferrybox {

AttachmentSource::AttachmentSource(std::filesystem::path path, std::uint64_t size,
                                   std::size_t index, std::size_t count,
                                   AttachmentProgress& progress)
    : m_path(std::move(path)), m_size(size), m_index(index), m_count(count), m_progress(progress) {}

AttachmentSource::~AttachmentSource() { close(); }

std::size_t AttachmentSource::read(char* buffer, std::size_t size, std::size_t items, void* arg) {
    return static_cast<AttachmentSource*>(arg)->readInto(buffer, size * items);
}

int AttachmentSource::seek(void* arg, std::int64_t offset, int origin) {
    // libcurl rewinds a part before it sends it (again); nothing else is needed.
    if (offset != 0 || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    auto* source = static_cast<AttachmentSource*>(arg);
    source->close();
    source->m_opened = false;
    source->m_position = 0;
    return CURL_SEEKFUNC_OK;
}

std::size_t AttachmentSource::readInto(char* buffer, std::size_t capacity) {
    if (!m_progress.failure.empty()) return CURL_READFUNC_ABORT;
    if (!m_opened && !open()) return CURL_READFUNC_ABORT;
    if (m_position >= m_size) {
        close();
        return 0;
    }

    auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, m_size - m_position));
    auto got = std::fread(buffer, 1, wanted, m_file);
    if (got == 0) {
        // The file shrank or became unreadable since it was queued: sending a shorter copy
        // would archive a file head office never received whole.
        return fail(std::ferror(m_file) ? std::strerror(errno) : "файл стал короче при отправке");
    }
    m_position += got;
    m_progress.sentBytes += got;
    if (m_progress.sink) m_progress.sink->bytesSent(m_progress.sentBytes, m_progress.totalBytes);
    if (m_position >= m_size) close();
    return got;
}

bool AttachmentSource::open() {
    m_opened = true;
    m_file = std::fopen(m_path.c_str(), "rb");
    if (!m_file) {
        fail(std::strerror(errno));
        return false;
    }
    if (m_progress.sink) m_progress.sink->fileStarted("Email", m_index, m_count, m_path);
    return true;
}

void AttachmentSource::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

std::size_t AttachmentSource::fail(const std::string& why) {
    m_progress.failure = "Не удалось прочитать файл " + DisplayPath(m_path) + ": " + why;
    close();
    return CURL_READFUNC_ABORT;
}

}  // namespace ferrybox
