/*
 * Holds an INI text as a list of lines and interprets them afresh on each lookup, with no index to
 * keep in step. Reading and writing share one path: a section is found as a range of line numbers,
 * then the key is sought inside that range. The parsing helpers return views into the lines they
 * are given, so results must be copied before a line changes.
 */
#include "settings/ini_document.h"

#include <algorithm>

#include "platform/blanks.h"
#include "platform/text_file.h"

namespace ferrybox {
namespace {

// Only A to Z are folded; the bytes of other UTF-8 characters must match exactly, so Cyrillic
// names differ by case.
bool sameName(std::string_view left, std::string_view right) {
    return std::ranges::equal(left, right, [](unsigned char a, unsigned char b) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        return lower(a) == lower(b);
    });
}

// The section a line opens, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = Blanks::trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    auto close = line.find(']');
    // A header without its closing bracket is an ordinary line; text after the bracket is ignored,
    // so "[ Mail ] x" opens "Mail".
    if (close == std::string_view::npos) return std::nullopt;
    return Blanks::trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// Splits at the first equals sign, so "a=b=c" is key "a" with value "b=c". A line starting with a
// semicolon is no key even if it contains one.
std::optional<KeyLine> keyLine(std::string_view line) {
    auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    auto key = Blanks::trim(line.substr(0, equals));
    if (key.empty() || key.front() == ';') return std::nullopt;
    return KeyLine{key, Blanks::trim(line.substr(equals + 1))};
}

std::string_view withoutQuotes(std::string_view value) {
    // The size check keeps a value that is a single quote character from counting as its own pair.
    bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                  value.back() == value.front();
    return quoted ? value.substr(1, value.size() - 2) : value;
}

// Cuts after kMaxValueLength characters, never inside a UTF-8 sequence.
std::string_view cutToMaxLength(std::string_view value) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        bool startsCharacter = (static_cast<unsigned char>(value[i]) & 0xC0) != 0x80;
        // Continuation bytes look like 10xxxxxx and are not counted. The cut falls on the first
        // byte of character 2048, when 2047 have been counted.
        if (startsCharacter && characters++ == IniDocument::kMaxValueLength) {
            return value.substr(0, i);
        }
    }
    return value;
}

std::string singleLine(std::string_view value) {
    std::string line(value);
    std::ranges::replace_if(
        line, [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return line;
}

}  // namespace

IniDocument IniDocument::parse(std::string_view text) {
    IniDocument document;
    document.m_lines = TextFile::splitLines(text);
    return document;
}

std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        auto name = sectionName(m_lines[i]);
        if (!name || !sameName(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < m_lines.size() && !sectionName(m_lines[end])) ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(const Range& range, std::string_view key) const {
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        auto line = keyLine(m_lines[i]);
        if (line && sameName(line->key, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    auto range = findSection(section);
    if (!range) return std::nullopt;
    auto index = findKey(*range, key);
    if (!index) return std::nullopt;
    // Quotes go first, so they do not count toward the length limit.
    return std::string(cutToMaxLength(withoutQuotes(keyLine(m_lines[*index])->value)));
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    std::string cleanValue = singleLine(value);
    auto range = findSection(section);
    if (!range) {
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(std::string(key) + "=" + cleanValue);
        return;
    }
    if (auto index = findKey(*range, key)) {
        // Copied because the view points into the line replaced next. Blanks around the key and
        // equals sign go: "Port = 21" set to 22 becomes "Port=22".
        std::string keptKey(keyLine(m_lines[*index])->key);
        m_lines[*index] = keptKey + "=" + cleanValue;
        return;
    }
    // After the section's last non-blank line, so a blank line before the next section stays.
    std::size_t insertAt = range->end;
    while (insertAt > range->header + 1 && Blanks::trim(m_lines[insertAt - 1]).empty()) --insertAt;
    // With the header at 4, the next at 8 and blanks at 6 and 7, the key goes in at 6. A section
    // of blanks alone gets it right under its header.
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   std::string(key) + "=" + cleanValue);
}

std::string IniDocument::text() const { return TextFile::joinLines(m_lines); }

}  // namespace ferrybox
