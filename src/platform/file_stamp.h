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

    // Of the name itself: a symbolic link is not followed, so a link put in a file's place
    // gives a stamp of its own. Empty when the name cannot be examined (gone, no access).
    static std::optional<FileStamp> of(const std::filesystem::path& file);

    // The same file, whatever became of its content.
    bool sameFileAs(const FileStamp& other) const {
        return device == other.device && inode == other.inode;
    }

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace ferrybox
