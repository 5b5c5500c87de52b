#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "settings/settings_error.h"

namespace ferrybox {

// The stored form of a password in data.ini: every character combined by exclusive or with a
// character of the six-character key and written as three decimal digits. This only keeps the
// password from being read at a glance; the file itself is kept owner-only.
class PasswordCodec {
public:
    // The key of this build (a CMake cache setting).
    PasswordCodec();
    explicit PasswordCodec(std::string_view key);

    std::string encode(std::string_view password) const;
    // Fails when a group of digits is not a number.
    std::expected<std::string, SettingsError> decode(std::string_view stored) const;

private:
    char keyCharFor(std::size_t position) const;
    std::string m_key;
};

}  // namespace ferrybox
