#pragma once

#include <cstdio>
#include <filesystem>

namespace ferrybox {

// Files opened by a path of any characters (UTF-16 on Windows), in binary mode.
class FileOpen {
public:
    // The two readers open only a regular file, never through a symbolic link (or another
    // reparse point) and without waiting on a pipe: they read queued files, and a queue holds
    // nothing else to send. nullptr with errno set when the file cannot be opened.
    static std::FILE* forReading(const std::filesystem::path& path);
    // A descriptor to read, closed by the caller; -1 with errno set (EINVAL: not a file).
    static int descriptorForReading(const std::filesystem::path& path);
    // A new or emptied file to write, as a descriptor; never through a symbolic link, which
    // has no business in a download folder. -1 with errno set.
    static int descriptorForNewContent(const std::filesystem::path& path);
};

}  // namespace ferrybox
