#include "settings/password_codec.h"

#include <cstdio>

#include "build_config.h"
#include "platform/code_page_1251.h"

namespace ferrybox {

PasswordCodec::PasswordCodec() : PasswordCodec(build::kPasswordKey) {}

PasswordCodec::PasswordCodec(std::string_view key) : m_key(key) {}

char PasswordCodec::keyCharFor(std::size_t position) const {
    return m_key[(position + 1) % m_key.size()];
}

std::string PasswordCodec::encode(std::string_view password) const {
    // The codec works on the 8-bit characters the file holds, so a non-ASCII password is taken
    // in its Windows-1251 form.
    std::string bytes = CodePage1251::fromUtf8(password);
    std::string stored;
    stored.reserve(bytes.size() * 3);
    for (std::size_t p = 0; p < bytes.size(); ++p) {
        auto combined = static_cast<unsigned char>(bytes[p] ^ keyCharFor(p));
        char group[4];
        std::snprintf(group, sizeof group, "%03u", static_cast<unsigned>(combined));
        stored += group;
    }
    return stored;
}

std::expected<std::string, SettingsError> PasswordCodec::decode(std::string_view stored) const {
    std::string bytes;
    // A group starts wherever at least two characters remain; a lone last digit is ignored.
    for (std::size_t start = 0; start + 2 <= stored.size(); start += 3) {
        auto group = stored.substr(start, 3);
        unsigned value = 0;
        for (char digit : group) {
            if (digit < '0' || digit > '9') {
                return std::unexpected(
                    SettingsError{SettingsError::Kind::Value,
                                  "'" + std::string(group) + "' is not a valid integer value"});
            }
            value = value * 10 + static_cast<unsigned>(digit - '0');
        }
        bytes += static_cast<char>(static_cast<unsigned char>(value & 0xFF));
    }
    for (std::size_t p = 0; p < bytes.size(); ++p)
        bytes[p] = static_cast<char>(bytes[p] ^ keyCharFor(p));
    return CodePage1251::toUtf8(bytes);
}

}  // namespace ferrybox
