#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "settings/password_codec.h"
#include "settings/settings_error.h"

namespace ferrybox {

// A password box and the stored form behind it: the box shows the placeholder "/HIDE/" while
// the stored password stands, and anything else in it is a newly typed password.
class PasswordBox {
public:
    // The password to log in with: the stored one, decoded, while the box shows the placeholder;
    // else the box's text, which may be typed and not yet saved.
    static std::expected<std::string, SettingsError> effective(std::string_view box,
                                                               std::string_view stored,
                                                               const PasswordCodec& codec);
    // The stored form the box stands for: the stored one while the box shows the placeholder;
    // else the box's text encoded, so that an empty box stands for no password.
    static std::string storedForm(std::string_view box, std::string_view stored,
                                  const PasswordCodec& codec);
    // What the box shows for a stored form once loaded: the placeholder, or nothing for none.
    static std::string shownFor(std::string_view stored);
};

}  // namespace ferrybox
