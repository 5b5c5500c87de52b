/*
 * Moves settings between the file on disk and an IniDocument, converting between Windows-1251 and
 * UTF-8 at that border. Each read loads the file anew and falls back to the caller's default on
 * failure, while load and write report the error. A write runs as one sequence under the lock:
 * clean up, load, change, replace.
 */
#include "settings/ini_file.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"
#include "platform/code_page_1251.h"
#include "platform/file_lock.h"
#include "platform/path_text.h"

namespace ferrybox {

IniFile::IniFile(std::filesystem::path path) : m_path(std::move(path)) {}

std::filesystem::path IniFile::lockPath() const {
    auto lock = m_path;
    // Appends to the file name itself: data.ini gives data.ini.lock in the same folder.
    lock += ".lock";
    return lock;
}

std::expected<IniDocument, SettingsError> IniFile::load() const {
    std::error_code error;
    if (!std::filesystem::exists(m_path, error)) return IniDocument{};
    if (!std::filesystem::is_regular_file(m_path, error)) {
        return std::unexpected(
            SettingsError{SettingsError::Kind::File,
                          "Не удается прочитать " + PathText::of(m_path) + ": это не файл"});
    }
    std::ifstream in(m_path, std::ios::binary);
    if (!in.is_open())
        return std::unexpected(
            SettingsError{SettingsError::Kind::File, "Не удается открыть " + PathText::of(m_path)});
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::unexpected(SettingsError{SettingsError::Kind::File,
                                             "Не удается прочитать " + PathText::of(m_path)});
    return IniDocument::parse(CodePage1251::toUtf8(bytes));
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto document = load();
    if (!document) return std::string(fallback);
    return document->value(section, key).value_or(std::string(fallback));
}

std::optional<int> IniFile::toInteger(std::string_view text) {
    int number = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus but no plus, so a leading plus is stepped over.
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, number);
    // All of the text must be used: "15 min" stops at the blank and is refused, as are an empty
    // text, a lone plus and a number outside int's range.
    if (error != std::errc{} || end != last || first == last) return std::nullopt;
    return number;
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const {
    auto document = load();
    if (!document) return fallback;
    auto text = document->value(section, key);
    if (!text) return fallback;
    return toInteger(*text).value_or(fallback);
}

std::expected<void, SettingsError> IniFile::write(std::span<const IniValue> values) const {
    // Must come before load and be held until the replacement is done; otherwise another writer's
    // keys, saved in between, would be overwritten.
    auto lock = FileLock::acquire(lockPath());
    if (!lock)
        return std::unexpected(SettingsError{SettingsError::Kind::File, lock.error().message});
    // A copy left by a writer killed mid-write holds the stored passwords too.
    AtomicFile::removeLeftovers(m_path);
    auto document = load();
    // Leaving here keeps an unreadable file as it is instead of replacing it with only the new
    // keys.
    if (!document) return std::unexpected(document.error());
    for (const auto& value : values) {
        // A key present with an empty value counts as held. Earlier entries of the same call are
        // already in the document and count too.
        if (value.onlyWhereHeld && !document->value(value.section, value.key)) continue;
        document->set(value.section, value.key, value.value);
    }
    auto written = AtomicFile::write(m_path, CodePage1251::fromUtf8(document->text()),
                                     AtomicFile::NewFileMode::OwnerOnly);
    if (!written)
        return std::unexpected(SettingsError{SettingsError::Kind::File, written.error().message});
    return {};
}

}  // namespace ferrybox
