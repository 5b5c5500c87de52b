/*
 * Opens files without following a symbolic link in the last part of the path, and for reading
 * accepts only regular files. forReading wraps the descriptor from descriptorForReading in a FILE,
 * which then owns it.
 */
#include "platform/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/descriptor.h"

namespace ferrybox {

std::FILE* FileOpen::forReading(const std::filesystem::path& path) {
    int descriptor = descriptorForReading(path);
    if (descriptor < 0) return nullptr;
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (!file) {
        // A failed fdopen leaves the descriptor to us, and closing it may change errno.
        int error = errno;
        ::close(descriptor);
        errno = error;
    }
    return file;
}

int FileOpen::descriptorForReading(const std::filesystem::path& path) {
    // Never through a link and never waiting on a pipe: see SourceFile.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) return -1;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    // Non-blocking mode was needed only for the open, so the caller gets a descriptor without it.
    int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
    return file.release();
}

int FileOpen::descriptorForNewContent(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

}  // namespace ferrybox
