#include "platform/open_file.h"

#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_open.h"

namespace ferrybox {
namespace {

// The C runtime's read and write take an unsigned int count.
constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

PlatformError lastError() {
    int error = errno;
    auto kind = error == EINVAL ? PlatformError::Kind::NotRegularFile : PlatformError::Kind::Other;
    return PlatformError{std::strerror(error), kind};
}

}  // namespace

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
        close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

OpenFile::~OpenFile() { close(); }

std::uint64_t OpenFile::size() const {
    struct _stati64 info {};
    return ::_fstati64(m_descriptor, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

std::expected<std::size_t, PlatformError> OpenFile::readSome(std::span<char> buffer) {
    auto piece = static_cast<unsigned int>(std::min(buffer.size(), kLargestPiece));
    int count = ::_read(m_descriptor, buffer.data(), piece);
    if (count < 0) return std::unexpected(lastError());
    return static_cast<std::size_t>(count);
}

std::expected<void, PlatformError> OpenFile::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        auto piece = static_cast<unsigned int>(std::min(bytes.size(), kLargestPiece));
        int written = ::_write(m_descriptor, bytes.data(), piece);
        if (written < 0) return std::unexpected(lastError());
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<void, PlatformError> OpenFile::close() {
    if (m_descriptor < 0) return {};
    if (::_close(std::exchange(m_descriptor, -1)) != 0) return std::unexpected(lastError());
    return {};
}

}  // namespace ferrybox
