#include "transfer/email/mime_base64.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define FERRYBOX_BASE64_SSSE3 1
#endif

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

#ifdef FERRYBOX_BASE64_SSSE3
// Every x86-64 processor of the last fifteen years has SSSE3; the check keeps older ones on the
// table lookups.
bool ssse3Available() {
    static const bool available = __builtin_cpu_supports("ssse3");
    return available;
}

// Twelve bytes into sixteen characters per step with byte shuffles and multiplies (W. Muła's
// method): the encoding then costs a fraction of what libcurl spends on the same bytes, where
// the table lookups cost as much as sending. Each step reads 16 bytes, so the caller leaves at
// least 4 bytes after the last block.
__attribute__((target("ssse3"))) char* encodeBlocksSsse3(const unsigned char* from,
                                                         std::size_t blocks, char* to) {
    // Each group of three bytes b0 b1 b2 goes to a 32-bit lane as b1 b0 b2 b1.
    const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    // What to add to a 6-bit value to reach its character, by the range it falls in.
    const __m128i offsets =
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    for (; blocks > 0; --blocks, from += 12, to += 16) {
        __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        in = _mm_shuffle_epi8(in, spread);
        // The four 6-bit values of each lane into its four bytes.
        __m128i high = _mm_mulhi_epu16(_mm_and_si128(in, _mm_set1_epi32(0x0fc0fc00)),
                                       _mm_set1_epi32(0x04000040));
        __m128i low = _mm_mullo_epi16(_mm_and_si128(in, _mm_set1_epi32(0x003f03f0)),
                                      _mm_set1_epi32(0x01000010));
        __m128i values = _mm_or_si128(high, low);
        // 0..25 pick entry 13, 26..51 entry 0, 52..61 entries 1..10, 62 and 63 entries 11, 12.
        __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
        __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
        range = _mm_or_si128(range, _mm_and_si128(upper, _mm_set1_epi8(13)));
        __m128i text = _mm_add_epi8(values, _mm_shuffle_epi8(offsets, range));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), text);
    }
    return to;
}
#endif

// Encodes whole groups of three bytes and the padded rest; returns the end of what it wrote.
char* encodeInto(const unsigned char* from, std::size_t size, char* to) {
#ifdef FERRYBOX_BASE64_SSSE3
    if (size >= 16 && ssse3Available()) {
        std::size_t blocks = (size - 4) / 12;
        to = encodeBlocksSsse3(from, blocks, to);
        from += blocks * 12;
        size -= blocks * 12;
    }
#endif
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
        std::size_t line = 0;
#ifdef FERRYBOX_BASE64_SSSE3
        // A whole line is 57 bytes: five twelve-byte steps encode it and the first 3 bytes of
        // the next line, whose 4 characters the line break and the next line then overwrite.
        // That needs 64 bytes of input from the line's start and a next line in this call.
        if (ssse3Available()) {
            for (; line + 1 < lines && (line * kLineBytes) + 64 <= bytes.size(); ++line) {
                encodeBlocksSsse3(from + line * kLineBytes, 5, to);
                to[76] = '\r';
                to[77] = '\n';
                to += 78;
            }
        }
#endif
        for (; line < lines; ++line) {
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
