/*
 * Converts text between Windows-1251 and UTF-8, and checks UTF-8. One table gives the code points
 * of the upper 128 bytes, and the reverse table is computed from it at compile time, so the two
 * cannot disagree. UTF-8 is decoded by one strict function that only reports bad input; its
 * callers turn that into a question mark, no result or false.
 */
#include "platform/code_page_1251.h"

#include <array>
#include <cstdint>

namespace ferrybox {
namespace {

// Unicode code points of the bytes 0x80 to 0xFF; 0x98 has no character and maps to itself.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// U+0416 takes the second branch: 0xC0 | 0x10 gives 0xD0 and 0x80 | 0x16 gives 0x96.
void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[pos]; a malformed one yields nothing and consumes one byte.
bool nextCodePoint(std::string_view text, std::size_t& pos, char32_t& codePoint) {
    // The caller must make sure that pos is below the size of the text.
    auto byte = static_cast<std::uint8_t>(text[pos]);
    // The high bits of the first byte give the length. A continuation byte in this place gets 0
    // and is malformed.
    int length = byte < 0x80           ? 1
                 : (byte >> 5) == 0x6  ? 2
                 : (byte >> 4) == 0xE  ? 3
                 : (byte >> 3) == 0x1E ? 4
                                       : 0;
    // A sequence cut off by the end of the text fails before any byte beyond it is read.
    if (length == 0 || pos + static_cast<std::size_t>(length) > text.size()) {
        ++pos;
        return false;
    }
    // The mask strips the length bits from the first byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    char32_t value = length == 1 ? byte : byte & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        auto continuation = static_cast<std::uint8_t>(text[pos + static_cast<std::size_t>(i)]);
        if ((continuation & 0xC0) != 0x80) {
            // Only the first byte is skipped, so the byte that broke the sequence is read again
            // and may start a valid character.
            ++pos;
            return false;
        }
        value = (value << 6) | (continuation & 0x3F);
    }
    // The smallest value each length may carry, indexed by length. It refuses overlong forms: 0xC0
    // 0xAF would give 0x2F, which is below 0x80.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // The position passes the whole sequence before the value is checked, so a surrogate or an
    // overlong form costs one question mark, not one per byte.
    pos += static_cast<std::size_t>(length);
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    codePoint = value;
    return true;
}

// The byte of every code point up to the highest one the code page has (U+2122), 0 where it
// has none: one look-up per character instead of a search through the upper half.
constexpr std::size_t kReverseSize = 0x2123;

constexpr std::array<std::uint8_t, kReverseSize> makeReverseTable() {
    std::array<std::uint8_t, kReverseSize> table{};
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        // U+0416 stands at index 0x46 and gets the byte 0xC6. A code point beyond the table size
        // would stop the compile.
        table[kUpperHalf[i]] = static_cast<std::uint8_t>(0x80 + i);
    }
    return table;
}

constexpr auto kReverse = makeReverseTable();

char toByte(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<char>(codePoint);
    // The size test comes first to keep the index in range. 0 can mark a gap because the stored
    // bytes start at 0x80.
    if (codePoint >= kReverseSize || kReverse[codePoint] == 0) return '?';
    return static_cast<char>(kReverse[codePoint]);
}

}  // namespace

std::string CodePage1251::toUtf8(std::string_view bytes) {
    std::string out;
    // Two bytes suit Cyrillic letters; characters such as U+2013 need three, and the string then
    // grows by itself.
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto byte = static_cast<std::uint8_t>(c);
        appendUtf8(out, byte < 0x80 ? byte : kUpperHalf[byte - 0x80]);
    }
    return out;
}

std::string CodePage1251::fromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // Most of a log is ASCII, which stays as it is.
        if (static_cast<std::uint8_t>(utf8[pos]) < 0x80) {
            out += utf8[pos++];
            continue;
        }
        char32_t codePoint = 0;
        // nextCodePoint moves pos on failure too, so the loop ends on any input.
        out += nextCodePoint(utf8, pos, codePoint) ? toByte(codePoint) : '?';
    }
    return out;
}

std::optional<std::string> CodePage1251::fromUtf8Exactly(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t codePoint = 0;
        if (!nextCodePoint(utf8, pos, codePoint)) return std::nullopt;
        char byte = toByte(codePoint);
        // A question mark from toByte means a missing character, unless the text itself had one
        // there.
        if (byte == '?' && codePoint != U'?') return std::nullopt;
        out += byte;
    }
    return out;
}

bool CodePage1251::isValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t codePoint = 0;
        if (!nextCodePoint(text, pos, codePoint)) return false;
    }
    return true;
}

}  // namespace ferrybox
