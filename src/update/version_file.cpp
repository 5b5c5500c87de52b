/*
 * Turns the raw bytes of the version file into a version text and a list of companion lines. parse
 * decodes to UTF-8 first, then splits and picks lines by position: the first is the version, the
 * second is skipped, the rest are companions. Those lines are kept unchecked, so a caller must
 * pass each through isPlainFileName before building a path from it.
 */
#include "update/version_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/code_page_1251.h"
#include "platform/text_file.h"

namespace ferrybox {
namespace {

// U+0416, for example, becomes 0xD0 0x96. Surrogates are not filtered here; utf16ToUtf8 replaces
// them beforehand.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Unpaired surrogates and a dangling last byte become U+FFFD, so no input can break the text.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](std::size_t i) {
        auto first = static_cast<std::uint8_t>(bytes[i]);
        auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char16_t code = unit(i);
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of 2
                // skips the low half just used.
                appendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, code >= 0xD800 && code < 0xE000 ? U'\uFFFD' : char32_t{code});
    }
    if (i < bytes.size()) appendUtf8(out, U'\uFFFD');
    return out;
}

// The byte order mark picks the decoding and is dropped; text without one is taken as
// Windows-1251.
std::string decode(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return utf16ToUtf8(bytes.substr(2), true);
    return CodePage1251::toUtf8(bytes);
}

// The blank, code 32, counts too. Without the unsigned cast, UTF-8 bytes from 0x80 up could be
// negative and be trimmed away.
bool isControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

VersionFile VersionFile::parse(std::string_view bytes) {
    VersionFile file;
    auto lines = TextFile::splitLines(decode(bytes));
    if (!lines.empty()) file.m_publishedVersion = trimControls(lines.front());
    // Two lines or fewer leave the list empty.
    if (lines.size() > 2) file.m_companionLines.assign(lines.begin() + 2, lines.end());
    return file;
}

std::string VersionFile::trimControls(std::string_view text) {
    while (!text.empty() && isControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && isControl(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool VersionFile::isPlainFileName(std::string_view name) {
    if (name.empty()) return false;
    // This refuses "." and "..", which name folders.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == '.'; })) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32 || c == 0x7f;
    });
}

}  // namespace ferrybox
