#pragma once

#include <string_view>

namespace ferrybox {

// Blanks and tabs around a typed or stored value carry no meaning in any of the program's texts.
class Blanks {
public:
    static std::string_view trim(std::string_view text) {
        auto first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos) return {};
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    }
};

}  // namespace ferrybox
