/*
 * Converts a message to and from a form that fits one INI line; unescape reverses escape exactly.
 */
#include "settings/message_text.h"

namespace ferrybox {

bool MessageText::needsEscaping(std::string_view message) {
    return message.find_first_of("\r\n") != std::string_view::npos;
}

std::string MessageText::escape(std::string_view message) {
    std::string stored;
    stored.reserve(message.size());
    for (char c : message) {
        switch (c) {
            // Doubled so that a typed backslash followed by n is not read back as a line break.
            case '\\':
                stored += "\\\\";
                break;
            case '\n':
                stored += "\\n";
                break;
            case '\r':
                stored += "\\r";
                break;
            default:
                stored += c;
        }
    }
    return stored;
}

std::string MessageText::unescape(std::string_view stored) {
    std::string message;
    message.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // The NUL matches no escape, so a backslash at the end is copied as it is.
        char next = i + 1 < stored.size() ? stored[i + 1] : '\0';
        if (stored[i] == '\\' && (next == '\\' || next == 'n' || next == 'r')) {
            message += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            // Skips the escape's second character, so it cannot start another escape.
            ++i;
        } else {
            message += stored[i];
        }
    }
    return message;
}

}  // namespace ferrybox
