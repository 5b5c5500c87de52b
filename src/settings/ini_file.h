#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "settings/ini_document.h"
#include "settings/settings_error.h"

namespace ferrybox {

// One value to write, as section, key and text.
struct IniValue {
    std::string_view section;
    std::string_view key;
    std::string value;
    // Written only over a key the file holds already: a setting at its default stays out of
    // files that never had it, so they keep their bytes.
    bool onlyWhereHeld = false;
};

// data.ini on disk: Windows-1251 with CR LF, read whole for every read and never held open.
// Writes take an exclusive lock on a lock file beside it, read the file afresh, change their keys
// and replace the whole file atomically, so that two writers (the resident program and a one-shot
// run, or two threads) never lose each other's keys and a crash never leaves half a file. The file
// holds passwords: a new one is readable by its owner only.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    // A missing file is an empty document; a file that cannot be read is an error.
    std::expected<IniDocument, SettingsError> load() const;

    // The value, or the default when the key, its section or the file is missing or unreadable.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // A value that is no decimal integer counts as missing.
    int readInteger(std::string_view section, std::string_view key, int fallback) const;

    // All values in one replacement of the file.
    std::expected<void, SettingsError> write(std::span<const IniValue> values) const;

    const std::filesystem::path& path() const { return m_path; }

    // The strict conversion of a number text: an optional sign and decimal digits, nothing else.
    static std::optional<int> toInteger(std::string_view text);

private:
    std::filesystem::path lockPath() const;

    std::filesystem::path m_path;
};

}  // namespace ferrybox
