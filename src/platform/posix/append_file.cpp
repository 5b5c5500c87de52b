/*
 * Keeps one descriptor open on a file for adding bytes at its end and reading back its last ones.
 * append() reports success only after fdatasync, and for a file that was empty it also syncs the
 * folder. Error messages take their reason from errno, so errorFor has to run right after the
 * failing call.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/posix_write.h"

namespace ferrybox {
namespace {

PlatformError errorFor(const std::filesystem::path& path, std::string_view what) {
    return PlatformError{"Не удается " + std::string(what) + " " + path.string() + ": " +
                         std::strerror(errno)};
}

// A file made today is only found after a power cut once its folder entry is on the disk too.
void syncFolderOf(const std::filesystem::path& path) {
    auto folder = path.parent_path();
    int descriptor =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

AppendFile::~AppendFile() {
    if (m_descriptor >= 0) ::close(m_descriptor);
}

std::expected<AppendFile, PlatformError> AppendFile::open(const std::filesystem::path& path) {
    // Read access is for tail(), which shares this descriptor; O_APPEND puts each write at the
    // file's current end.
    int descriptor = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) return std::unexpected(errorFor(path, "открыть"));
    return AppendFile(path, descriptor);
}

std::expected<std::string, PlatformError> AppendFile::tail(std::size_t count) const {
    struct stat info {};
    if (::fstat(m_descriptor, &info) != 0) return std::unexpected(errorFor(m_path, "прочитать"));
    auto size = static_cast<std::size_t>(info.st_size);
    std::string bytes(std::min(count, size), '\0');
    if (bytes.empty()) return bytes;
    // With 1000 bytes in the file and a count of 100 this is 900; a count above the size was cut
    // to it, giving 0 and the whole file.
    auto offset = static_cast<off_t>(size - bytes.size());
    if (::pread(m_descriptor, bytes.data(), bytes.size(), offset) !=
        static_cast<ssize_t>(bytes.size())) {
        return std::unexpected(errorFor(m_path, "прочитать"));
    }
    return bytes;
}

std::expected<void, PlatformError> AppendFile::append(std::string_view bytes) {
    struct stat info {};
    // Taken before the write, after which the size no longer shows that the file was empty.
    bool wasEmpty = ::fstat(m_descriptor, &info) == 0 && info.st_size == 0;
    if (!PosixWrite::all(m_descriptor, bytes) || ::fdatasync(m_descriptor) != 0) {
        return std::unexpected(errorFor(m_path, "записать"));
    }
    if (wasEmpty) syncFolderOf(m_path);
    return {};
}

}  // namespace ferrybox
