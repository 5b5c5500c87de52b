#include "platform/file_open.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace ferrybox {

// _O_NOINHERIT: no child process (a job, the update script) keeps the file open.
std::FILE* FileOpen::forReading(const std::filesystem::path& path) {
    return ::_wfopen(path.c_str(), L"rbN");
}

int FileOpen::descriptorForReading(const std::filesystem::path& path) {
    return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

// Links to files need administrator rights on Windows; the folder is the program's own.
int FileOpen::descriptorForNewContent(const std::filesystem::path& path) {
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

}  // namespace ferrybox
