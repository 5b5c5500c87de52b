/*
 * Reads the end of a file and adds to it through one C runtime descriptor, which is closed with
 * the object. open() makes a missing file, tail() reads the last bytes, and append() writes and
 * then flushes. A failed call comes back as an error text with the path.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/windows/crt_write.h"
#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

// Takes the reason from errno, so call it before anything else can change that.
PlatformError errorFor(const std::filesystem::path& path, std::string_view what) {
    return PlatformError{"Не удается " + std::string(what) + " " + WideText::pathText(path) + ": " +
                         std::strerror(errno)};
}

}  // namespace

AppendFile::~AppendFile() {
    if (m_descriptor >= 0) ::_close(m_descriptor);
}

// _O_NOINHERIT: no child process (a job, the update script) keeps the log open.
std::expected<AppendFile, PlatformError> AppendFile::open(const std::filesystem::path& path) {
    int descriptor =
        ::_wopen(path.c_str(), _O_RDWR | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return std::unexpected(errorFor(path, "открыть"));
    return AppendFile(path, descriptor);
}

std::expected<std::string, PlatformError> AppendFile::tail(std::size_t count) const {
    long long size = ::_lseeki64(m_descriptor, 0, SEEK_END);
    if (size < 0) return std::unexpected(errorFor(m_path, "прочитать"));
    // A file shorter than count gives all it has, and an empty one returns without a read. With
    // count 1 and 10 bytes the read starts at offset 9.
    std::string bytes(std::min(count, static_cast<std::size_t>(size)), '\0');
    if (bytes.empty()) return bytes;
    auto offset = size - static_cast<long long>(bytes.size());
    if (::_lseeki64(m_descriptor, offset, SEEK_SET) != offset ||
        ::_read(m_descriptor, bytes.data(), static_cast<unsigned>(bytes.size())) !=
            static_cast<int>(bytes.size())) {
        return std::unexpected(errorFor(m_path, "прочитать"));
    }
    return bytes;
}

// _O_APPEND puts every write at the end, wherever tail() left the position.
std::expected<void, PlatformError> AppendFile::append(std::string_view bytes) {
    // The flush is tried only once all the bytes are written.
    if (!CrtWrite::all(m_descriptor, bytes) || ::_commit(m_descriptor) != 0)
        return std::unexpected(errorFor(m_path, "записать"));
    return {};
}

}  // namespace ferrybox
