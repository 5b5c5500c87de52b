#include "transfer/email/mime_base64.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ferrybox {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value: a 24-bit group becomes two lookups instead of four,
// which keeps encoding well ahead of the socket on large attachments.
constexpr std::array<char, 2 * 4096> makePairs() {
    std::array<char, 2 * 4096> pairs{};
    for (std::size_t value = 0; value < 4096; ++value) {
        pairs[2 * value] = kAlphabet[value >> 6];
        pairs[2 * value + 1] = kAlphabet[value & 63];
    }
    return pairs;
}
constexpr auto kPairs = makePairs();

std::size_t encodedSize(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

// Encodes whole groups of three bytes and the padded rest; returns the end of what it wrote.
char* encodeInto(const unsigned char* from, std::size_t size, char* to) {
    const unsigned char* end = from + size / 3 * 3;
    for (; from != end; from += 3, to += 4) {
        std::uint32_t group =
            (std::uint32_t{from[0]} << 16) | (std::uint32_t{from[1]} << 8) | from[2];
        std::memcpy(to, &kPairs[2 * (group >> 12)], 2);
        std::memcpy(to + 2, &kPairs[2 * (group & 0xfff)], 2);
    }
    std::size_t rest = size % 3;
    if (rest == 0) return to;
    std::uint32_t group = std::uint32_t{from[0]} << 16;
    if (rest == 2) group |= std::uint32_t{from[1]} << 8;
    to[0] = kAlphabet[(group >> 18) & 63];
    to[1] = kAlphabet[(group >> 12) & 63];
    to[2] = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    to[3] = '=';
    return to + 4;
}

}  // namespace

std::string MimeBase64::encode(std::string_view bytes) {
    std::string text(encodedSize(bytes.size()), '\0');
    encodeInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data());
    return text;
}

void MimeBase64::appendLines(std::string_view bytes, bool moreFollows, std::string& text) {
    if (bytes.empty()) return;
    std::size_t lines = (bytes.size() + kLineBytes - 1) / kLineBytes;
    std::size_t breaks = moreFollows ? lines : lines - 1;
    std::size_t start = text.size();
    std::size_t end = start + encodedSize(bytes.size()) + 2 * breaks;
    // Every byte of the new end is written below, so it is not cleared first.
    text.resize_and_overwrite(end, [&](char* buffer, std::size_t) {
        char* to = buffer + start;
        const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
        for (std::size_t line = 0; line < lines; ++line) {
            std::size_t size = std::min(kLineBytes, bytes.size() - line * kLineBytes);
            to = encodeInto(from + line * kLineBytes, size, to);
            if (line + 1 < lines || moreFollows) {
                to[0] = '\r';
                to[1] = '\n';
                to += 2;
            }
        }
        return end;
    });
}

std::uint64_t MimeBase64::linesSize(std::uint64_t bytes) {
    if (bytes == 0) return 0;
    std::uint64_t lines = (bytes + kLineBytes - 1) / kLineBytes;
    return (bytes + 2) / 3 * 4 + 2 * (lines - 1);
}

}  // namespace ferrybox
