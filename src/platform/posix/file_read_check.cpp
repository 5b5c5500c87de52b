/*
 * Checks that a path names a regular file this process can read, by opening it and closing it
 * again.
 */
#include "platform/file_read_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/descriptor.h"

namespace ferrybox {
namespace {

PlatformError refusal(int error) {
    // O_NOFOLLOW answers ELOOP for a symbolic link.
    return PlatformError{error == ELOOP ? "это не обычный файл" : std::strerror(error)};
}

}  // namespace

std::expected<void, PlatformError> FileReadCheck::regularAndReadable(
    const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) return std::unexpected(refusal(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return std::unexpected(refusal(errno));
    // ELOOP gives a directory or pipe the same message as a symbolic link.
    if (!S_ISREG(info.st_mode)) return std::unexpected(refusal(ELOOP));
    return {};
}

}  // namespace ferrybox
