#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ferrybox {

// Standard base64 with padding, as minisign writes it.
class Base64 {
public:
    // The decoded bytes, or nothing when text holds anything but one well-formed base64 block.
    static std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
};

}  // namespace ferrybox
