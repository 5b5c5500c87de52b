#pragma once

#include <string>
#include <string_view>

namespace ferrybox {

// The reminder message in data.ini. A value ends at its line's end, so a message with line
// breaks is written escaped (backslash as "\\", LF as "\n", CR as "\r") and marked by a second
// key; a message without line breaks, and every file written before, stays exactly as typed.
class MessageText {
public:
    static bool needsEscaping(std::string_view message);
    static std::string escape(std::string_view message);
    // An unknown escape and a lone trailing backslash are kept as they stand.
    static std::string unescape(std::string_view stored);
};

}  // namespace ferrybox
