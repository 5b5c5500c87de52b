/*
 * Checks the base64 encoder for mail bodies against known texts, against a separate decoder and
 * against itself when fed in blocks. appendLines adds to the end of the string it is given and
 * puts a line break after every 76 characters, which hold 57 bytes; its flag says whether the last
 * line gets a break too.
 */
#include "transfer/email/mime_base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "update/base64.h"

namespace ferrybox {
namespace {

TEST(MimeBase64, KnownTextsAndPadding) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The last case is given its length because it contains a zero byte, which would otherwise end
    // the text; its first three bytes produce both "+" and "/".
    for (const auto& [bytes, text] :
         {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
          Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"},
          Case{std::string("\xfb\xff\xbf\x00\x10\x83", 6), "+/+/ABCD"}}) {
        EXPECT_EQ(MimeBase64::encode(bytes), text) << text;
    }
}

// Lengths around the twelve-byte steps and the 57-byte lines, with every byte value, decoded by
// the independent decoder of the update check.
TEST(MimeBase64, LinesDecodeToTheBytesAtEveryLength) {
    // A fixed seed gives the same bytes on each run, so a failing length can be repeated.
    std::mt19937 random(20261216);
    for (std::size_t size = 0; size <= 4 * MimeBase64::kLineBytes + 20; ++size) {
        std::string bytes(size, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(random());
        std::string text;
        MimeBase64::appendLines(bytes, false, text);

        ASSERT_EQ(text.size(), MimeBase64::linesSize(size)) << size;
        std::string joined;
        for (std::size_t at = 0; at < text.size();) {
            auto end = text.find("\r\n", at);
            auto line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            EXPECT_LE(line.size(), 76u) << size;
            // A line that is followed by a break must be full; only the last may be shorter.
            if (end != std::string::npos) {
                EXPECT_EQ(line.size(), 76u) << size;
            }
            joined += line;
            at = end == std::string::npos ? text.size() : end + 2;
        }
        EXPECT_EQ(joined, MimeBase64::encode(bytes)) << size;
        auto decoded = Base64::decode(joined);
        // For no bytes at all the decoder may return no value, so that size is let through.
        ASSERT_TRUE(decoded.has_value() || size == 0) << size;
        if (decoded) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes) << size;
        }
    }
}

// An attachment is encoded block by block: the lines must not show where a block ended.
TEST(MimeBase64, BlocksOfWholeLinesJoinAsOneBody) {
    std::mt19937 random(16122026);
    std::string bytes(6 * MimeBase64::kLineBytes + 30, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(random());
    std::string whole;
    MimeBase64::appendLines(bytes, false, whole);
    for (std::size_t lines = 1; lines <= 6; ++lines) {
        std::string_view view(bytes);
        std::string joined;
        // The flag is true because more follows: the break has to be there before the next block
        // starts. The block must be a whole number of 57-byte lines, or a short line would end up
        // in the middle of the body.
        MimeBase64::appendLines(view.substr(0, lines * MimeBase64::kLineBytes), true, joined);
        MimeBase64::appendLines(view.substr(lines * MimeBase64::kLineBytes), false, joined);
        EXPECT_EQ(joined, whole) << lines;
    }
}

}  // namespace
}  // namespace ferrybox
