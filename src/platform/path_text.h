#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ferrybox {

// The only way between a path and a text (tests/scripts/path_conversions.sh checks that no other
// remains outside the platform folders). A path as the program's texts hold it. Here that is the
// name's bytes as they are (usually UTF-8, but any bytes); on Windows the UTF-16 name converted to
// UTF-8, never through the ANSI code page, so no character is lost on the way.
class PathText {
public:
    static std::string of(const std::filesystem::path& path) {
        auto text = path.u8string();
        return std::string(text.begin(), text.end());
    }
    static std::filesystem::path fromText(std::string_view text) {
        return std::filesystem::path(std::u8string(text.begin(), text.end()));
    }

    // A name in the system's own form (UTF-16 on Windows), as a folder listing gives it: kept
    // that way it joins its folder to exactly the path the listing found, and sorts as they do.
    using Native = std::filesystem::path::string_type;
    static Native nativeOf(const std::filesystem::path& path) { return path.native(); }
    static std::filesystem::path fromNative(const Native& name) {
        return std::filesystem::path(name);
    }
    static std::string ofNative(const Native& name) { return of(fromNative(name)); }

    // The narrow name a library that opens files with the C runtime's fopen needs (libssh2's
    // key files): the bytes on POSIX, the ANSI code page on Windows, where a name outside it
    // cannot be opened that way at all (Windows-1251 holds every Cyrillic name).
    static std::string forCRuntime(const std::filesystem::path& path) { return path.string(); }
};

}  // namespace ferrybox
