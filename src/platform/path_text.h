#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ferrybox {

// A path as the program's texts hold it. Here that is the name's bytes as they are (usually
// UTF-8, but any bytes); on Windows the UTF-16 name converted to UTF-8, never through the ANSI
// code page, so no character is lost on the way.
class PathText {
public:
    static std::string of(const std::filesystem::path& path) {
        auto text = path.u8string();
        return std::string(text.begin(), text.end());
    }
    static std::filesystem::path fromText(std::string_view text) {
        return std::filesystem::path(std::u8string(text.begin(), text.end()));
    }
};

}  // namespace ferrybox
