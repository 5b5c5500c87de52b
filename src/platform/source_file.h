#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>

#include "platform/file_stamp.h"
#include "platform/platform_error.h"

namespace ferrybox {

// A file taken from a folder that others may write to (the export folder is often shared),
// opened once for everything the pass does with it: never through a symbolic link or another
// reparse point, never blocking on a pipe, and only when it is a regular file. What is copied,
// moved or checked is the open file, so a name swapped for a link or a pipe after the listing
// changes nothing.
class SourceFile {
public:
    // Refuses a link (Kind::SymbolicLink) and a pipe, device, socket or folder
    // (Kind::NotRegularFile) without waiting on it.
    static std::expected<SourceFile, PlatformError> open(const std::filesystem::path& path);

    SourceFile(SourceFile&& other) noexcept;
    SourceFile& operator=(SourceFile&&) = delete;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    ~SourceFile();

    // The name it was opened by; by now it may name something else.
    const std::filesystem::path& path() const { return m_path; }
    // Of the open file, as it was when opened.
    const FileStamp& stamp() const { return m_stamp; }
    // The file has a name besides this one (a hard link).
    bool hasOtherNames() const { return m_links > 1; }

private:
    friend class FileCopy;
    friend class FileMove;

    SourceFile(std::filesystem::path path, std::intptr_t handle, FileStamp stamp,
               std::uint64_t links);

    std::filesystem::path m_path;
    // A descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t m_handle;
    FileStamp m_stamp;
    std::uint64_t m_links;
};

}  // namespace ferrybox
