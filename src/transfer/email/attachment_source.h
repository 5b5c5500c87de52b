#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace ferrybox {

class ProgressSink;

// What all attachments of one message share while they are read: the progress sink, the byte
// counts, and the first read failure (libcurl itself only learns "aborted").
struct AttachmentProgress {
    ProgressSink* sink = nullptr;
    std::uint64_t totalBytes = 0;
    std::uint64_t sentBytes = 0;
    std::string failure;
};

// One queued file as the body of its MIME part: opened on the first block, read and Base64
// encoded one block at a time, closed at its end. Only one block is held in memory, so a queue
// of any size mails in constant memory.
class AttachmentSource {
public:
    enum class Block { More, Last, Failed };

    AttachmentSource(std::filesystem::path path, std::uint64_t size, std::size_t index,
                     std::size_t count, AttachmentProgress& progress);
    ~AttachmentSource();
    AttachmentSource(const AttachmentSource&) = delete;
    AttachmentSource& operator=(const AttachmentSource&) = delete;

    // Appends the Base64 lines of the next block of the file to text. Failed when the file
    // cannot be read (the reason is in the shared progress).
    Block appendNextBlock(std::string& text);
    // Back to the file's start for another attempt.
    void rewind();

private:
    bool open();
    void close();
    Block fail(const std::string& why);

    std::filesystem::path m_path;
    std::uint64_t m_size;
    std::size_t m_index;
    std::size_t m_count;
    AttachmentProgress& m_progress;
    std::vector<char> m_block;
    std::FILE* m_file = nullptr;
    bool m_opened = false;
    std::uint64_t m_position = 0;
};

}  // namespace ferrybox
