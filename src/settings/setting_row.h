#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/date_time.h"
#include "settings/ini_document.h"
#include "settings/ini_file.h"
#include "settings/live_settings.h"
#include "settings/password_codec.h"
#include "settings/settings_error.h"

namespace ferrybox {

// How a setting is written in data.ini and read back.
enum class SettingKind {
    Text,          // as it stands
    NumberText,    // the text of a number box; a present value that is no integer stops a load
    Message,       // text whose line breaks are written escaped and marked by a second key
    DeliveryType,  // the item index of the three-item type list; another number reads as 0
    Integer,       // a value that is no integer reads as the default
    Flag,          // "1" or "0"; any other integer reads as true
    Time,          // "17:00:00"
    Password,      // the stored form; its box shows the placeholder for it
};

// Where a setting lives besides the live model.
enum class SettingUse {
    WindowOnly,  // no key: the window holds it alone
    Saved,       // loaded, saved and compared
    LoadedOnly,  // set by editing data.ini by hand: loaded, left as it stands when saving
};

// The box a password is typed into and the stored form behind it.
struct PasswordMembers {
    std::string LiveSettings::*box;
    std::string LiveSettings::*stored;
};

using SettingMember =
    std::variant<std::string LiveSettings::*, int LiveSettings::*, bool LiveSettings::*,
                 TimeOfDay LiveSettings::*, PasswordMembers>;

// A value as the model holds it, to compare what the file holds with what the window holds.
using SettingValue = std::variant<std::string, int, bool, TimeOfDay>;

// One setting: its place in the live model, in data.ini and in the settings window, and where
// it comes in the order of loading and comparing. Save writes the rows in table order.
struct SettingRow {
    // The member's name; a job request names the value by it.
    std::string_view name{};
    SettingKind kind = SettingKind::Text;
    SettingMember member{};
    SettingUse use = SettingUse::Saved;
    std::string_view section{};
    std::string_view key{};
    // The value a missing key reads as, in the form the file holds it; computedFallback, where
    // set, replaces it (a default that depends on the machine).
    std::string_view fallback{};
    std::string (*computedFallback)() = nullptr;
    // A setting added after files were in use: at its default it is written only where the file
    // holds its key already.
    bool omittedAtDefault = false;
    // The object name of the settings window's control that edits it; empty: none.
    std::string_view control{};
    // Places in LoadSettings and SettingsChanged, from 1; 0: not read or not compared.
    int readStep = 0;
    int compareStep = 0;

    // Stops with a conversion error at a number text that is no integer; what was filled
    // before stays filled.
    std::expected<void, SettingsError> load(const IniDocument& document,
                                            LiveSettings& settings) const;
    // The keys Save writes for this setting, with a newly typed password encoded.
    std::vector<IniValue> fileValues(const LiveSettings& settings,
                                     const PasswordCodec& codec) const;
    // Once the file holds them: the stored form of a password follows its box, and the box
    // shows the placeholder.
    void keepSaved(LiveSettings& settings, const PasswordCodec& codec) const;
    // A password box that shows the placeholder counts as unchanged; another text is compared
    // encoded.
    bool differs(const IniDocument& document, const LiveSettings& settings,
                 const PasswordCodec& codec) const;

    // The live value as texts that give back exactly this value, whatever the window holds.
    std::vector<std::string> liveTexts(const LiveSettings& settings) const;
    // false, and nothing changed, for texts liveTexts cannot have made.
    bool takeLiveTexts(LiveSettings& settings, std::span<const std::string> texts) const;

private:
    std::string fallbackText() const;
    SettingValue fileValue(const IniDocument& document) const;
    SettingValue liveValue(const LiveSettings& settings) const;
};

}  // namespace ferrybox
