#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "update/update_error.h"

namespace ferrybox {

// A publisher's Ed25519 key in minisign's form: the second line of a .pub file, base64 of the
// algorithm "Ed", an 8-byte key id and the 32-byte public key.
struct MinisignPublicKey {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 32> key{};

    // Blanks and line ends around the line are ignored; anything else that is not exactly that
    // form is refused with a reason. Safe on any input.
    static std::expected<MinisignPublicKey, UpdateError> parse(std::string_view line);
};

}  // namespace ferrybox
