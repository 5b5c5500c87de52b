#include "settings/settings_store.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "platform/path_text.h"
#include "settings/settings_table.h"

namespace ferrybox {
namespace {

constexpr char kGeneral[] = "GENERAL";
constexpr CivilDate kDefaultSendDate{2000, 1, 1};

std::string flag(bool value) { return value ? "1" : "0"; }

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file, PasswordCodec codec)
    : m_file(std::move(file)), m_codec(std::move(codec)) {}

std::expected<void, SettingsError> SettingsStore::LoadSettings(LiveSettings& settings) const {
    auto document = m_file.load();
    if (!document) return std::unexpected(document.error());
    for (const SettingRow* row : SettingsTable::inReadOrder()) {
        auto loaded = row->load(*document, settings);
        if (loaded) continue;
        // The text alone does not say which of several numbers in which file is wrong.
        return std::unexpected(SettingsError{
            loaded.error().kind, loaded.error().message + " ([" + std::string(row->section) + "] " +
                                     std::string(row->key) + " в файле " +
                                     PathText::of(m_file.path()) + ")"});
    }
    return {};
}

std::expected<void, SettingsError> SettingsStore::Save(LiveSettings& settings) const {
    std::vector<IniValue> values;
    for (const SettingRow& row : SettingsTable::rows()) {
        if (row.use != SettingUse::Saved) continue;
        std::ranges::move(row.fileValues(settings, m_codec), std::back_inserter(values));
    }
    auto written = m_file.write(values);
    if (!written) return written;
    // The stored forms change only once the file holds them.
    for (const SettingRow& row : SettingsTable::rows()) row.keepSaved(settings, m_codec);
    return {};
}

bool SettingsStore::SettingsChanged(const LiveSettings& settings) const {
    auto document = m_file.load();
    // A file that cannot be read cannot confirm anything: treat the window as changed.
    if (!document) return true;
    return std::ranges::any_of(SettingsTable::inCompareOrder(), [&](const SettingRow* row) {
        return row->differs(*document, settings, m_codec);
    });
}

std::expected<void, SettingsError> SettingsStore::recordSendDate(const CivilDate& today) const {
    // Passes every few minutes would otherwise each replace the file, and wait for the disk,
    // only to say what it already says.
    if (auto document = m_file.load(); document &&
                                       document->value(kGeneral, "Now") == formatDate(today) &&
                                       document->value(kGeneral, "IS") == flag(true))
        return {};
    const std::array values{
        IniValue{"General", "Now", formatDate(today)},
        IniValue{"General", "IS", flag(true)},
    };
    return m_file.write(values);
}

SendRecord SettingsStore::readSendRecord() const {
    auto document = m_file.load();
    if (!document) return SendRecord{};
    auto now = document->value(kGeneral, "Now");
    auto sent = document->value(kGeneral, "IS");
    return SendRecord{now ? parseDate(*now).value_or(kDefaultSendDate) : kDefaultSendDate,
                      sent ? IniFile::toInteger(*sent).value_or(1) != 0 : true};
}

}  // namespace ferrybox
