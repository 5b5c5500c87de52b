/*
 * Gives a descriptor a single owner: the factories wrap what FileOpen returns, moves hand it on
 * and leave -1 behind, and the destructor closes it.
 */
#include "platform/open_file.h"

#include <utility>

#include "platform/file_open.h"

namespace ferrybox {

std::expected<OpenFile, PlatformError> OpenFile::forReading(const std::filesystem::path& path) {
    int descriptor = FileOpen::descriptorForReading(path);
    if (descriptor < 0) return std::unexpected(lastError());
    return OpenFile(descriptor);
}

std::expected<OpenFile, PlatformError> OpenFile::forNewContent(const std::filesystem::path& path) {
    int descriptor = FileOpen::descriptorForNewContent(path);
    if (descriptor < 0) return std::unexpected(lastError());
    return OpenFile(descriptor);
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak once overwritten; the check above keeps
        // self-assignment from closing the object's own file.
        close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

OpenFile::~OpenFile() { close(); }

}  // namespace ferrybox
