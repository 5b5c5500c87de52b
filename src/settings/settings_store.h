#pragma once

#include <expected>
#include <filesystem>

#include "platform/date_time.h"
#include "settings/ini_file.h"
#include "settings/live_settings.h"
#include "settings/password_codec.h"
#include "settings/settings_error.h"

namespace ferrybox {

// The record of the last send cycle that found files, kept in data.ini alone.
struct SendRecord {
    CivilDate lastSendDate{2000, 1, 1};  // GENERAL/Now
    bool sentFlag = true;                // GENERAL/IS
};

// data.ini as the persistent copy of the live settings.
class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path file, PasswordCodec codec = PasswordCodec());

    // Fills the model from the file; a missing file gives the defaults. An interval that is no
    // integer stops the load at its step: what was filled before keeps its new value, the rest
    // its old one. The shortcut boxes are left alone; arming the timers is the caller's.
    std::expected<void, SettingsError> LoadSettings(LiveSettings& settings) const;

    // Writes every setting in one replacement of the file; a newly typed password is encoded
    // first, and afterwards both password boxes show the placeholder.
    std::expected<void, SettingsError> Save(LiveSettings& settings) const;

    // True when a setting the window edits differs from the file; the shortcut boxes don't count.
    bool SettingsChanged(const LiveSettings& settings) const;

    std::expected<void, SettingsError> recordSendDate(const CivilDate& today) const;
    SendRecord readSendRecord() const;

private:
    IniFile m_file;
    PasswordCodec m_codec;
};

}  // namespace ferrybox
