/*
 * Reads, writes, measures and closes one file through m_descriptor, turning failed calls into
 * PlatformError values. lastError() reads errno, so it has to run straight after the failing call.
 */
#include "platform/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/posix/posix_write.h"

namespace ferrybox {

PlatformError OpenFile::lastError() {
    int error = errno;
    auto kind = error == ELOOP    ? PlatformError::Kind::SymbolicLink
                : error == EINVAL ? PlatformError::Kind::NotRegularFile
                                  : PlatformError::Kind::Other;
    return PlatformError{std::strerror(error), kind};
}

std::uint64_t OpenFile::size() const {
    struct stat info {};
    // A failed fstat gives 0, the same answer as for an empty file.
    return ::fstat(m_descriptor, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

std::expected<std::size_t, PlatformError> OpenFile::readSome(std::span<char> buffer) {
    while (true) {
        auto count = ::read(m_descriptor, buffer.data(), buffer.size());
        // A count below the buffer's size is a normal result, and 0 for a non-empty buffer means
        // end of file.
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
    // The member becomes -1 before the result is known, so a second close() succeeds without
    // touching a number the system may have reused.
    int result = ::close(std::exchange(m_descriptor, -1));
    if (result != 0) return std::unexpected(lastError());
    return {};
}

}  // namespace ferrybox
