#include "transfer/email/mail_headers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/blanks.h"
#include "platform/code_page_1251.h"
#include "platform/local_time.h"
#include "transfer/email/mime_base64.h"

namespace ferrybox {
namespace {

// Every header line stays within this many characters, as RFC 5322 asks of a sender.
constexpr std::size_t kLineLimit = 78;
// Encoded pieces of a long name, each on a folded line of its own: " filename*12*=" with a
// piece and ";" stays within the line limit, and so does the first one with "utf-8''".
constexpr std::size_t kEncodedPieceLimit = 56;
// Bytes per RFC 2047 encoded word: 42 bytes make 56 Base64 characters, and with "=?utf-8?B?"
// and "?=" a word and what goes before it on its line stay within 78 characters.
constexpr std::size_t kEncodedWordBytes = 42;

bool isPlainNameChar(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }

bool isPlainName(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return isPlainNameChar(static_cast<unsigned char>(c));
    });
}

bool fitsOnLine(std::string_view line) { return line.size() <= kLineLimit; }

bool isAttributeChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Each element is one character of the encoded value: a plain char or a %XX triplet, so that
// splitting into pieces never cuts a triplet.
std::vector<std::string> percentEncoded(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::vector<std::string> units;
    units.reserve(bytes.size());
    for (char raw : bytes) {
        auto c = static_cast<unsigned char>(raw);
        if (isAttributeChar(c))
            units.emplace_back(1, raw);
        else
            units.push_back({'%', kHex[c >> 4], kHex[c & 0x0f]});
    }
    return units;
}

// The first piece shares its line with the charset, which takes firstShorterBy characters more
// than "utf-8".
std::vector<std::string> piecesOf(const std::vector<std::string>& units,
                                  std::size_t firstShorterBy) {
    std::vector<std::string> pieces(1);
    for (const auto& unit : units) {
        auto limit = pieces.size() == 1 ? kEncodedPieceLimit - firstShorterBy : kEncodedPieceLimit;
        if (pieces.back().size() + unit.size() > limit) pieces.emplace_back();
        pieces.back() += unit;
    }
    return pieces;
}

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// A file name is the bytes its folder holds. One that is no UTF-8 was, in a branch office, made
// by Windows in its Russian code page (a file copied from a Windows share onto a Linux disk), so
// it is named as Windows-1251: the reader then shows the name, not replacement characters.
std::string_view charsetOf(std::string_view text) {
    return CodePage1251::isValidUtf8(text) ? "utf-8" : "windows-1251";
}

// Encoded words joined by folding white space, which readers drop between two encoded words.
// A word never ends inside a UTF-8 character, so each one decodes on its own.
std::string encodedWords(std::string_view text) {
    const bool utf8 = CodePage1251::isValidUtf8(text);
    const std::string start = "=?" + std::string(charsetOf(text)) + "?B?";
    // A longer charset name leaves room for fewer bytes, three at a time (four Base64 characters).
    const std::size_t wordBytes = kEncodedWordBytes - (start.size() - 10 + 3) / 4 * 3;
    std::string words;
    while (!text.empty()) {
        auto length = std::min(text.size(), wordBytes);
        while (utf8 && length < text.size() && length > 1 && isUtf8Continuation(text[length]))
            --length;
        if (!words.empty()) words += "\r\n ";
        words += start + MimeBase64::encode(text.substr(0, length)) + "?=";
        text.remove_prefix(length);
    }
    return words;
}

bool isPlainAscii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7f;
    });
}

}  // namespace

std::string mailboxHeader(std::string_view field, std::string_view typed) {
    std::string header = std::string(field) + ": ";
    auto open = typed.rfind('<');
    auto name = Blanks::trim(typed.substr(0, open == std::string_view::npos ? 0 : open));
    // An address itself cannot be encoded or folded; only a display name before "<addr>" can.
    if (open == std::string_view::npos || name.empty()) return header + std::string(typed);
    if (isPlainAscii(name)) {
        if (fitsOnLine(header + std::string(typed))) return header + std::string(typed);
        if (fitsOnLine(header + std::string(name)))
            return header + std::string(name) + "\r\n " + std::string(typed.substr(open));
    }
    // Quotes typed around a name belong to the header syntax, not to the name.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    return header + encodedWords(name) + "\r\n " + std::string(typed.substr(open));
}

std::string mailDateHeader(std::time_t when) {
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local = LocalTime::of(when);
    long offsetMinutes = LocalTime::utcOffsetMinutes(when);
    char sign = offsetMinutes < 0 ? '-' : '+';
    if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "Date: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays.at(static_cast<std::size_t>(local.tm_wday)), local.tm_mday,
                  kMonths.at(static_cast<std::size_t>(local.tm_mon)), local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, sign, offsetMinutes / 60,
                  offsetMinutes % 60);
    return text;
}

std::string messageIdHeader(std::string_view domain, std::time_t when) {
    std::random_device random;
    char unique[40];
    std::snprintf(unique, sizeof unique, "%08x%08x.%lld", random(), random(),
                  static_cast<long long>(when));
    std::string id = "<" + std::string(unique) + "@" + std::string(domain) + ">";
    // A long host name moves the identifier onto a line of its own.
    if (!fitsOnLine("Message-ID: " + id)) return "Message-ID:\r\n " + id;
    return "Message-ID: " + id;
}

std::string attachmentDisposition(std::string_view fileName) {
    if (isPlainName(fileName)) {
        std::string quoted = "filename=\"" + std::string(fileName) + "\"";
        if (fitsOnLine("Content-Disposition: attachment; " + quoted))
            return "Content-Disposition: attachment; " + quoted;
        if (fitsOnLine(" " + quoted)) return "Content-Disposition: attachment;\r\n " + quoted;
    }

    const std::string charset = std::string(charsetOf(fileName)) + "''";
    auto pieces = piecesOf(percentEncoded(fileName), charset.size() + 1 - std::size("utf-8''"));
    if (pieces.size() == 1)
        return "Content-Disposition: attachment;\r\n filename*=" + charset + pieces.front();
    std::string header = "Content-Disposition: attachment";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        header += ";\r\n filename*" + std::to_string(i) + "*=";
        if (i == 0) header += charset;
        header += pieces[i];
    }
    return header;
}

std::string attachmentContentType(std::string_view fileName) {
    if (fileName.empty()) return "application/octet-stream";
    if (isPlainName(fileName)) {
        std::string quoted = "name=\"" + std::string(fileName) + "\"";
        if (fitsOnLine("Content-Type: application/octet-stream; " + quoted))
            return "application/octet-stream; " + quoted;
        if (fitsOnLine(" " + quoted)) return "application/octet-stream;\r\n " + quoted;
    }
    return "application/octet-stream;\r\n name=\"" + encodedWords(fileName) + "\"";
}

}  // namespace ferrybox
