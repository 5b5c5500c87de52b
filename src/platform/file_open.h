#pragma once

#include <cstdio>
#include <filesystem>

namespace ferrybox {

class OpenFile;

// Files opened by a path of any characters (UTF-16 on Windows), in binary mode.
class FileOpen {
public:
    // Opens only a regular file, never through a symbolic link (or another reparse point) and
    // without waiting on a pipe: see OpenFile::forReading. nullptr with errno set when the file
    // cannot be opened.
    static std::FILE* forReading(const std::filesystem::path& path);

private:
    friend class OpenFile;
    // -1 with errno set (EINVAL: not a file).
    static int descriptorForReading(const std::filesystem::path& path);
    static int descriptorForNewContent(const std::filesystem::path& path);
};

}  // namespace ferrybox
