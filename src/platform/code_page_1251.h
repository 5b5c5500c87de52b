#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferrybox {

// The program's text files (data.ini, the logs, the Windows update script) are Windows-1251 on
// disk and UTF-8 in memory.
class CodePage1251 {
public:
    static std::string toUtf8(std::string_view bytes);
    // Characters that Windows-1251 lacks, and bytes that are no valid UTF-8, become "?".
    static std::string fromUtf8(std::string_view utf8);
    // Nothing when the text holds a character that Windows-1251 lacks or bytes that are no
    // valid UTF-8: for names that must reach their reader exactly or not at all.
    static std::optional<std::string> fromUtf8Exactly(std::string_view utf8);
    static bool isValidUtf8(std::string_view text);
};

}  // namespace ferrybox
