/*
 * Tells a kept password from a newly typed one by comparing the box text with the placeholder,
 * then passes on the stored form or the typed text.
 */
#include "settings/password_box.h"

#include "settings/live_settings.h"

namespace ferrybox {

std::expected<std::string, SettingsError> PasswordBox::effective(std::string_view box,
                                                                 std::string_view stored,
                                                                 const PasswordCodec& codec) {
    if (box == kPasswordPlaceholder) return codec.decode(stored);
    return std::string(box);
}

std::string PasswordBox::storedForm(std::string_view box, std::string_view stored,
                                    const PasswordCodec& codec) {
    // The kept form is already encoded; encoding it again would change the password.
    return box == kPasswordPlaceholder ? std::string(stored) : codec.encode(box);
}

std::string PasswordBox::shownFor(std::string_view stored) {
    return stored.empty() ? "" : kPasswordPlaceholder;
}

}  // namespace ferrybox
