#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace ferrybox {

class ProgressSink;

// What all attachments of one message share while libcurl reads them: the progress sink, the
// byte counts, and the first read failure (libcurl itself only learns "aborted").
struct AttachmentProgress {
    ProgressSink* sink = nullptr;
    std::uint64_t totalBytes = 0;
    std::uint64_t sentBytes = 0;
    std::string failure;
};

// One queued file as libcurl's MIME reader pulls it: opened on the first read, read in the
// chunks libcurl asks for, closed at its end. Only the chunk in flight is held in memory, so a
// queue of any size mails in constant memory.
class AttachmentSource {
public:
    AttachmentSource(std::filesystem::path path, std::uint64_t size, std::size_t index,
                     std::size_t count, AttachmentProgress& progress);
    ~AttachmentSource();
    AttachmentSource(const AttachmentSource&) = delete;
    AttachmentSource& operator=(const AttachmentSource&) = delete;

    std::uint64_t size() const { return m_size; }

    // Callbacks for curl_mime_data_cb; arg is the AttachmentSource.
    static std::size_t read(char* buffer, std::size_t size, std::size_t items, void* arg);
    static int seek(void* arg, std::int64_t offset, int origin);

private:
    std::size_t readInto(char* buffer, std::size_t capacity);
    bool open();
    void close();
    std::size_t fail(const std::string& why);

    std::filesystem::path m_path;
    std::uint64_t m_size;
    std::size_t m_index;
    std::size_t m_count;
    AttachmentProgress& m_progress;
    std::FILE* m_file = nullptr;
    bool m_opened = false;
    std::uint64_t m_position = 0;
};

}  // namespace ferrybox
