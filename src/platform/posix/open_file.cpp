#include "platform/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_open.h"
#include "platform/posix/posix_write.h"

namespace ferrybox {
namespace {

PlatformError lastError() {
    int error = errno;
    auto kind = error == ELOOP    ? PlatformError::Kind::SymbolicLink
                : error == EINVAL ? PlatformError::Kind::NotRegularFile
                                  : PlatformError::Kind::Other;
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
    struct stat info {};
    return ::fstat(m_descriptor, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

std::expected<std::size_t, PlatformError> OpenFile::readSome(std::span<char> buffer) {
    while (true) {
        auto count = ::read(m_descriptor, buffer.data(), buffer.size());
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) return std::unexpected(lastError());
    }
}

std::expected<void, PlatformError> OpenFile::writeAll(std::string_view bytes) {
    if (!PosixWrite::all(m_descriptor, bytes)) return std::unexpected(lastError());
    return {};
}

std::expected<void, PlatformError> OpenFile::close() {
    if (m_descriptor < 0) return {};
    int result = ::close(std::exchange(m_descriptor, -1));
    if (result != 0) return std::unexpected(lastError());
    return {};
}

}  // namespace ferrybox
