/*
 * Decodes base64 through libsodium and reports a failed or partial decode as an empty optional.
 */
#include "update/base64.h"

#include <sodium.h>

namespace ferrybox {

std::optional<std::vector<std::uint8_t>> Base64::decode(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Three bytes per four characters plus a remainder: 56 characters get room for 45.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium can stop early and still return 0, so end must also reach
    // the text's end.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

}  // namespace ferrybox
