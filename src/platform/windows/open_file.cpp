/*
 * Reads, writes and closes through a C runtime descriptor, turning a failed call's errno into a
 * PlatformError.
 */
#include "platform/open_file.h"

#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/windows/crt_write.h"

namespace ferrybox {
namespace {

// The C runtime's read takes an unsigned int count.
constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

}  // namespace

// Must be called right after the failure, before another call changes errno.
PlatformError OpenFile::lastError() {
    int error = errno;
    auto kind = error == EINVAL ? PlatformError::Kind::NotRegularFile : PlatformError::Kind::Other;
    return PlatformError{std::strerror(error), kind};
}

// A failed query gives 0, the same as an empty file.
std::uint64_t OpenFile::size() const {
    struct _stati64 info {};
    return ::_fstati64(m_descriptor, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// May return fewer bytes than asked, at most 1 GiB at a time; 0 for a non-empty buffer means the
// end.
std::expected<std::size_t, PlatformError> OpenFile::readSome(std::span<char> buffer) {
    auto piece = static_cast<unsigned int>(std::min(buffer.size(), kLargestPiece));
    int count = ::_read(m_descriptor, buffer.data(), piece);
    if (count < 0) return std::unexpected(lastError());
    return static_cast<std::size_t>(count);
}

std::expected<void, PlatformError> OpenFile::writeAll(std::string_view bytes) {
    if (!CrtWrite::all(m_descriptor, bytes)) return std::unexpected(lastError());
    return {};
}

// The descriptor is forgotten before the result is known, so a second close does nothing, even
// after a failed one.
std::expected<void, PlatformError> OpenFile::close() {
    if (m_descriptor < 0) return {};
    if (::_close(std::exchange(m_descriptor, -1)) != 0) return std::unexpected(lastError());
    return {};
}

}  // namespace ferrybox
