#include "platform/file_open.h"

#include <fcntl.h>

namespace ferrybox {

std::FILE* FileOpen::forReading(const std::filesystem::path& path) {
    return std::fopen(path.c_str(), "rbe");
}

int FileOpen::descriptorForReading(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int FileOpen::descriptorForNewContent(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

}  // namespace ferrybox
