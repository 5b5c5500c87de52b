/*
 * Gives the short form of a path, or the path unchanged when the system has none or it does not
 * fit the buffer.
 */
#include "platform/short_path.h"

#include <windows.h>

namespace ferrybox {

std::filesystem::path ShortPath::of(const std::filesystem::path& path) {
    wchar_t buffer[MAX_PATH];
    DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return path;
    return std::filesystem::path(std::wstring(buffer, length));
}

}  // namespace ferrybox
