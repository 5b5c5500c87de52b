/*
 * Converts one setting between its text in data.ini, its typed value in the live model and the
 * plain texts that carry it elsewhere. The row's kind decides how file text is read, while the
 * type of its member pointer decides how the model is read and filled. Loading, the change check
 * and the at-default test go through fileValue, so they agree on what a missing or malformed key
 * reads as. Passwords branch off early because they span two members, a box and a stored form.
 */
#include "settings/setting_row.h"

#include <optional>

#include "settings/delivery_type.h"
#include "settings/message_text.h"
#include "settings/password_box.h"

namespace ferrybox {
namespace {

// Marks a reminder message written with its line breaks escaped.
constexpr char kMessageEscapedKey[] = "MessageEscaped";
// The type list has three items: "Email", "FTP", "FTP/Email".
constexpr int kDeliveryTypes = static_cast<int>(DeliveryType::FtpAndEmail) + 1;

// Merges several lambdas into one callable, so that std::visit picks the lambda by the alternative
// held.
template <typename... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

std::string flagText(bool value) { return value ? "1" : "0"; }

// A stored text that is no integer counts as missing. With fallback "15", "abc" gives 15 and "20"
// gives 20; a fallback that is itself no integer gives 0.
int integerOr(const std::optional<std::string>& stored, const std::string& fallback) {
    int fallbackNumber = IniFile::toInteger(fallback).value_or(0);
    return stored ? IniFile::toInteger(*stored).value_or(fallbackNumber) : fallbackNumber;
}

std::string fileText(const SettingValue& value) {
    return std::visit(Overloaded{[](const std::string& text) { return text; },
                                 [](int number) { return std::to_string(number); },
                                 [](bool flag) { return flagText(flag); },
                                 [](const TimeOfDay& time) { return formatTime(time); }},
                      value);
}

// The live value as texts and back, by the member's type.
std::vector<std::string> textsOf(const LiveSettings& settings, std::string LiveSettings::*field) {
    return {settings.*field};
}
std::vector<std::string> textsOf(const LiveSettings& settings, int LiveSettings::*field) {
    return {std::to_string(settings.*field)};
}
std::vector<std::string> textsOf(const LiveSettings& settings, bool LiveSettings::*field) {
    return {flagText(settings.*field)};
}
std::vector<std::string> textsOf(const LiveSettings& settings, TimeOfDay LiveSettings::*field) {
    const TimeOfDay& time = settings.*field;
    // takeTexts expects these three in the same order.
    return {std::to_string(time.hour), std::to_string(time.minute), std::to_string(time.second)};
}
std::vector<std::string> textsOf(const LiveSettings& settings, const PasswordMembers& password) {
    return {settings.*password.box, settings.*password.stored};
}

bool takeTexts(LiveSettings& settings, std::string LiveSettings::*field,
               std::span<const std::string> texts) {
    if (texts.size() != 1) return false;
    settings.*field = texts[0];
    return true;
}
bool takeTexts(LiveSettings& settings, int LiveSettings::*field,
               std::span<const std::string> texts) {
    // A wrong count and a text that is no integer both end as nullopt, so the member is assigned
    // only from good input.
    auto number = texts.size() == 1 ? IniFile::toInteger(texts[0]) : std::nullopt;
    if (number) settings.*field = *number;
    return number.has_value();
}
bool takeTexts(LiveSettings& settings, bool LiveSettings::*field,
               std::span<const std::string> texts) {
    // Stricter than a Flag read from the file, where "2" is true: only the two texts flagText
    // makes are accepted.
    if (texts.size() != 1 || (texts[0] != "1" && texts[0] != "0")) return false;
    settings.*field = texts[0] == "1";
    return true;
}
bool takeTexts(LiveSettings& settings, TimeOfDay LiveSettings::*field,
               std::span<const std::string> texts) {
    if (texts.size() != 3) return false;
    auto hour = IniFile::toInteger(texts[0]);
    auto minute = IniFile::toInteger(texts[1]);
    auto second = IniFile::toInteger(texts[2]);
    // The three parts are checked before the member is touched, so a bad second cannot leave a new
    // hour behind.
    if (!hour || !minute || !second) return false;
    settings.*field = TimeOfDay{*hour, *minute, *second};
    return true;
}
bool takeTexts(LiveSettings& settings, const PasswordMembers& password,
               std::span<const std::string> texts) {
    if (texts.size() != 2) return false;
    settings.*password.box = texts[0];
    settings.*password.stored = texts[1];
    return true;
}

}  // namespace

std::string SettingRow::fallbackText() const {
    return computedFallback ? computedFallback() : std::string(fallback);
}

SettingValue SettingRow::fileValue(const IniDocument& document) const {
    std::optional<std::string> stored = document.value(section, key);
    std::string fallbackValue = fallbackText();
    switch (kind) {
        case SettingKind::Text:
        case SettingKind::NumberText:
        case SettingKind::Password:
            // Number texts are not checked here; load does that, so the change check can still
            // compare a malformed one.
            return stored.value_or(fallbackValue);
        case SettingKind::Message: {
            std::string text = stored.value_or(fallbackValue);
            // A missing marker, or one that is no integer, counts as 0 and the text is taken
            // literally, backslashes included.
            bool escaped = integerOr(document.value(section, kMessageEscapedKey), "0") != 0;
            return escaped ? MessageText::unescape(text) : text;
        }
        case SettingKind::DeliveryType: {
            int type = integerOr(stored, fallbackValue);
            // Text that is no integer has already become the fallback; an integer outside the
            // list, such as 3 or -1, becomes 0 whatever the fallback is.
            return type >= 0 && type < kDeliveryTypes ? type : 0;
        }
        case SettingKind::Integer:
            return integerOr(stored, fallbackValue);
        case SettingKind::Flag:
            return integerOr(stored, fallbackValue) != 0;
        case SettingKind::Time: {
            // A missing time and an unreadable one both take the fallback.
            auto time = stored ? parseTime(*stored) : std::nullopt;
            return time ? *time : parseTime(fallbackValue).value_or(TimeOfDay{});
        }
    }
    // Every enumerator returns above; this only gives the function a result on the remaining path.
    return std::string();
}

SettingValue SettingRow::liveValue(const LiveSettings& settings) const {
    return std::visit(
        Overloaded{[&](const PasswordMembers& password) -> SettingValue {
                       return settings.*password.stored;
                   },
                   [&](auto LiveSettings::*field) -> SettingValue { return settings.*field; }},
        member);
}

std::expected<void, SettingsError> SettingRow::load(const IniDocument& document,
                                                    LiveSettings& settings) const {
    SettingValue value = fileValue(document);
    // std::get throws std::bad_variant_access if the kind yields another type than the member
    // holds, so a row must pair them: Integer and DeliveryType with int, Flag with bool, Time with
    // TimeOfDay, the others with strings.
    std::visit(
        Overloaded{
            [&](const PasswordMembers& password) {
                settings.*password.stored = std::get<std::string>(value);
                settings.*password.box = PasswordBox::shownFor(settings.*password.stored);
            },
            [&]<typename T>(T LiveSettings::*field) { settings.*field = std::get<T>(value); }},
        member);
    // The member already holds the bad text by now; the error only keeps the caller from going on
    // to later rows.
    if (kind == SettingKind::NumberText) {
        const auto& text = std::get<std::string>(value);
        if (!IniFile::toInteger(text)) {
            return std::unexpected(SettingsError{SettingsError::Kind::Value,
                                                 "'" + text + "' is not a valid integer value"});
        }
    }
    return {};
}

std::vector<IniValue> SettingRow::fileValues(const LiveSettings& settings,
                                             const PasswordCodec& codec) const {
    if (kind == SettingKind::Message) {
        std::string message = std::get<std::string>(liveValue(settings));
        // The text and its marker must come from this one test, because fileValue unescapes
        // exactly when the marker is not 0.
        bool escaped = MessageText::needsEscaping(message);
        // The marker goes into a file only for a message that needs it, so a file from an
        // older version keeps its bytes; where it stands already it follows the message.
        return {IniValue{section, key, escaped ? MessageText::escape(message) : message},
                IniValue{section, kMessageEscapedKey, flagText(escaped), !escaped}};
    }
    // Must come before the general path: liveValue gives the old stored form and would lose a
    // password just typed into the box.
    if (const auto* password = std::get_if<PasswordMembers>(&member)) {
        return {IniValue{
            section, key,
            PasswordBox::storedForm(settings.*password->box, settings.*password->stored, codec)}};
    }
    std::string text = fileText(liveValue(settings));
    // An empty document yields the fallback, so this asks whether a file without the key would
    // read back the same. For a fallback of "3", a live 3 is at default and a live 5 is not.
    bool atDefault = omittedAtDefault && text == fileText(fileValue(IniDocument::parse("")));
    return {IniValue{section, key, std::move(text), atDefault}};
}

void SettingRow::keepSaved(LiveSettings& settings, const PasswordCodec& codec) const {
    if (const auto* password = std::get_if<PasswordMembers>(&member)) {
        // The box must be read before it is overwritten below; with the placeholder already in it,
        // storedForm would return the old password's form.
        settings.*password->stored =
            PasswordBox::storedForm(settings.*password->box, settings.*password->stored, codec);
        settings.*password->box = kPasswordPlaceholder;
    }
}

bool SettingRow::differs(const IniDocument& document, const LiveSettings& settings,
                         const PasswordCodec& codec) const {
    SettingValue stored = fileValue(document);
    if (const auto* password = std::get_if<PasswordMembers>(&member)) {
        const auto& storedForm = std::get<std::string>(stored);
        // The file's form, not the model's, is passed in, so a placeholder gives it back and
        // compares equal. Retyping the same password encodes to the same digits and also counts as
        // unchanged.
        return PasswordBox::storedForm(settings.*password->box, storedForm, codec) != storedForm;
    }
    // Values are compared after conversion: a Flag stored as "2" equals a live true, but number
    // texts compare as text, so "015" differs from "15".
    return liveValue(settings) != stored;
}

std::vector<std::string> SettingRow::liveTexts(const LiveSettings& settings) const {
    return std::visit([&](const auto& field) { return textsOf(settings, field); }, member);
}

bool SettingRow::takeLiveTexts(LiveSettings& settings, std::span<const std::string> texts) const {
    // The overload is chosen by the member's type, not by kind, so a NumberText setting is taken
    // as any string, without an integer check.
    return std::visit([&](const auto& field) { return takeTexts(settings, field, texts); }, member);
}

}  // namespace ferrybox
