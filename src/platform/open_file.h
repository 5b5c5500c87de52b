#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/platform_error.h"

namespace ferrybox {

// A file open for a transfer, closed when the object goes. A failure's message is the system's
// reason alone (the callers put the file's name around it in their own words).
class OpenFile {
public:
    // Only a regular file, never through a symbolic link (or another reparse point) and without
    // waiting on a pipe: queued files are read, and a queue holds nothing else to send.
    static std::expected<OpenFile, PlatformError> forReading(const std::filesystem::path& path);
    // A new or emptied file to write; never through a symbolic link, which has no business in
    // a download folder.
    static std::expected<OpenFile, PlatformError> forNewContent(const std::filesystem::path& path);

    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

    // 0 when the system cannot tell.
    std::uint64_t size() const;
    // The next bytes into buffer; 0 at the end of the file.
    std::expected<std::size_t, PlatformError> readSome(std::span<char> buffer);
    // All of bytes, whatever a signal or a short write leaves over.
    std::expected<void, PlatformError> writeAll(std::string_view bytes);
    // Closing reports the last write errors of some file systems, so a writer checks it.
    std::expected<void, PlatformError> close();
    // For the socket calls that send a file's bytes straight from the system's cache.
    int descriptor() const { return m_descriptor; }

private:
    explicit OpenFile(int descriptor) : m_descriptor(descriptor) {}
    // The system's reason for the call that just failed.
    static PlatformError lastError();

    int m_descriptor = -1;
};

}  // namespace ferrybox
