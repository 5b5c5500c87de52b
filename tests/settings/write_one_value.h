#pragma once

#include <string>
#include <string_view>

#include "settings/ini_file.h"

namespace ferrybox::test {

// One key written the way the settings store writes many: in one replacement of the file.
inline std::expected<void, SettingsError> writeOne(const IniFile& file, std::string_view section,
                                                   std::string_view key, std::string_view value) {
    IniValue one{section, key, std::string(value)};
    return file.write(std::span(&one, 1));
}

}  // namespace ferrybox::test
