#include "transfer/email/attachment_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_open.h"
#include "transfer/display_path.h"
#include "transfer/email/mime_base64.h"
#include "transfer/progress_sink.h"

namespace ferrybox {
namespace {

// Whole lines of input, a little over 48 KiB: large enough that encoding and the socket work on
// tens of kilobytes at a time, small enough to keep the memory flat.
constexpr std::size_t kBlockBytes = MimeBase64::kLineBytes * 1024;

}  // namespace

AttachmentSource::AttachmentSource(std::filesystem::path path, std::uint64_t size,
                                   std::size_t index, std::size_t count,
                                   AttachmentProgress& progress)
    : m_path(std::move(path)), m_size(size), m_index(index), m_count(count), m_progress(progress) {}

AttachmentSource::~AttachmentSource() { close(); }

void AttachmentSource::rewind() {
    close();
    m_opened = false;
    m_position = 0;
}

AttachmentSource::Block AttachmentSource::appendNextBlock(std::string& text) {
    if (!m_opened && !open()) return Block::Failed;
    if (m_position >= m_size) {
        close();
        return Block::Last;
    }

    auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, m_size - m_position));
    m_block.resize(kBlockBytes);
    auto got = std::fread(m_block.data(), 1, wanted, m_file);
    if (got < wanted) {
        // The file shrank or became unreadable since it was queued: sending a shorter copy
        // would archive a file head office never received whole.
        return fail(std::ferror(m_file) ? std::strerror(errno) : "файл стал короче при отправке");
    }
    m_position += got;
    bool last = m_position >= m_size;
    MimeBase64::appendLines(std::string_view(m_block.data(), got), !last, text);
    m_progress.sentBytes += got;
    if (m_progress.sink) m_progress.sink->bytesSent(m_progress.sentBytes, m_progress.totalBytes);
    if (!last) return Block::More;
    close();
    return Block::Last;
}

bool AttachmentSource::open() {
    m_opened = true;
    m_file = FileOpen::forReading(m_path);
    if (!m_file) {
        fail(std::strerror(errno));
        return false;
    }
    // Blocks are read whole into m_block; a stdio buffer in between would only split each read
    // in two and copy the bytes once more.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    if (m_progress.sink) m_progress.sink->fileStarted("Email", m_index, m_count, m_path);
    return true;
}

void AttachmentSource::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    // The block goes with the file. Assigning {} would keep its memory: a vector emptied that way
    // holds on to its capacity.
    std::vector<char>().swap(m_block);
}

AttachmentSource::Block AttachmentSource::fail(const std::string& why) {
    m_progress.failure = "Не удалось прочитать файл " + DisplayPath(m_path) + ": " + why;
    close();
    return Block::Failed;
}

}  // namespace ferrybox
