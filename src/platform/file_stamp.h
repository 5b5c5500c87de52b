#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ferrybox {

// What tells one state of a file from a later one: a writer that appends, truncates or replaces
// the file changes at least one field.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    // Follows a symbolic link; empty when the file cannot be examined (gone, no access).
    static std::optional<FileStamp> of(const std::filesystem::path& file);

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace ferrybox
