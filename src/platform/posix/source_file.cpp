#include "platform/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/posix/descriptor.h"
#include "platform/posix/stat_stamp.h"

namespace ferrybox {
namespace {

PlatformError refusal(const std::filesystem::path& path, int error, PlatformError::Kind kind) {
    return PlatformError{"Не удается открыть " + path.string() + ": " + std::strerror(error), kind};
}

}  // namespace

std::expected<SourceFile, PlatformError> SourceFile::open(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer that may never
    // come, with the send-cycle lock held.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        int error = errno;
        // O_NOFOLLOW answers ELOOP for a symbolic link.
        auto kind = error == ELOOP ? PlatformError::Kind::SymbolicLink : PlatformError::Kind::Other;
        return std::unexpected(refusal(path, error, kind));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return std::unexpected(refusal(path, errno, PlatformError::Kind::Other));
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(
            PlatformError{"Не удается открыть " + path.string() + ": это не обычный файл",
                          PlatformError::Kind::NotRegularFile});
    }
    // Reads of a regular file never wait anyway; the flag goes so that none ends in EAGAIN.
    int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return std::unexpected(refusal(path, errno, PlatformError::Kind::Other));
    }
    return SourceFile(path, file.release(), StampOf(info),
                      static_cast<std::uint64_t>(info.st_nlink));
}

SourceFile::SourceFile(std::filesystem::path path, std::intptr_t handle, FileStamp stamp,
                       std::uint64_t links)
    : m_path(std::move(path)), m_handle(handle), m_stamp(stamp), m_links(links) {}

SourceFile::SourceFile(SourceFile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_handle(std::exchange(other.m_handle, -1)),
      m_stamp(other.m_stamp),
      m_links(other.m_links) {}

SourceFile::~SourceFile() {
    if (m_handle >= 0) ::close(static_cast<int>(m_handle));
}

}  // namespace ferrybox
