#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform_error.h"

namespace ferrybox {

// Whole-file line lists in the program's on-disk form: Windows-1251, CR LF after every line,
// no byte-order mark. Lines in memory are UTF-8.
class TextFile {
public:
    // A missing file reads as no lines; lines may end in CR LF, LF or CR.
    static std::expected<std::vector<std::string>, PlatformError> readLines(
        const std::filesystem::path& path);
    static std::vector<std::string> splitLines(std::string_view utf8);
    static std::string joinLines(const std::vector<std::string>& lines);
    // Replaces the file atomically; a line holding a line break spans several lines on disk.
    static std::expected<void, PlatformError> writeLines(const std::filesystem::path& path,
                                                         const std::vector<std::string>& lines);
    // Adds the lines at the end of the file in one write and one flush, making the file when it
    // is missing; a last line that a killed writer left without its end is ended first.
    static std::expected<void, PlatformError> appendLines(const std::filesystem::path& path,
                                                          const std::vector<std::string>& lines);
};

}  // namespace ferrybox
