#include "platform/source_file.h"

#include <windows.h>

#include <utility>

#include "platform/windows/owned_handle.h"
#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

PlatformError refusal(const std::filesystem::path& path, const std::string& reason,
                      PlatformError::Kind kind) {
    return PlatformError{"Не удается открыть " + WideText::pathText(path) + ": " + reason, kind};
}

std::uint64_t joined(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// A folder opens only with FILE_FLAG_BACKUP_SEMANTICS, which open() does not ask for (it would let
// a backup operator's privilege pass the access lists): the refusal of a folder, or of a link or
// junction to one, says what it is rather than "access denied".
PlatformError unopened(const std::filesystem::path& path, DWORD code) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return refusal(path, "это символическая ссылка или точка соединения",
                           PlatformError::Kind::SymbolicLink);
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return refusal(path, "это не обычный файл", PlatformError::Kind::NotRegularFile);
        }
    }
    return refusal(path, WideText::errorText(code), PlatformError::Kind::Other);
}

}  // namespace

// FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link or a junction itself rather than what it
// points at, and its attributes then say what it is.
std::expected<SourceFile, PlatformError> SourceFile::open(const std::filesystem::path& path) {
    OwnedHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return std::unexpected(unopened(path, ::GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        return std::unexpected(
            refusal(path, WideText::errorText(::GetLastError()), PlatformError::Kind::Other));
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return std::unexpected(refusal(path, "это символическая ссылка или точка соединения",
                                       PlatformError::Kind::SymbolicLink));
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        ::GetFileType(file.get()) != FILE_TYPE_DISK) {
        return std::unexpected(
            refusal(path, "это не обычный файл", PlatformError::Kind::NotRegularFile));
    }
    // FILETIME counts 100 ns steps.
    auto written = joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    FileStamp stamp{info.dwVolumeSerialNumber, joined(info.nFileIndexHigh, info.nFileIndexLow),
                    joined(info.nFileSizeHigh, info.nFileSizeLow),
                    static_cast<std::int64_t>(written) * 100};
    return SourceFile(path, reinterpret_cast<std::intptr_t>(file.release()), stamp,
                      info.nNumberOfLinks);
}

SourceFile::SourceFile(std::filesystem::path path, std::intptr_t handle, FileStamp stamp,
                       std::uint64_t links)
    : m_path(std::move(path)), m_handle(handle), m_stamp(stamp), m_links(links) {}

SourceFile::SourceFile(SourceFile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_handle(
          std::exchange(other.m_handle, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE))),
      m_stamp(other.m_stamp),
      m_links(other.m_links) {}

SourceFile::~SourceFile() { OwnedHandle closing(reinterpret_cast<HANDLE>(m_handle)); }

}  // namespace ferrybox
