#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/platform_error.h"

namespace ferrybox {

// A file that only grows, such as a day's log: opened for appending, created when missing, and
// closed when it goes out of scope.
class AppendFile {
public:
    static std::expected<AppendFile, PlatformError> open(const std::filesystem::path& path);

    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&&) = delete;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();

    // The file's last bytes, at most count of them; empty for an empty file.
    std::expected<std::string, PlatformError> tail(std::size_t count) const;

    // Adds bytes at the end in one write and brings them to the disk before returning.
    std::expected<void, PlatformError> append(std::string_view bytes);

private:
    AppendFile(std::filesystem::path path, int descriptor);

    std::filesystem::path m_path;
    int m_descriptor;
};

}  // namespace ferrybox
