/*
 * Checks the conversion between UTF-8 and Windows-1251 in both directions. The lenient conversion
 * puts question marks where a character has no byte or the input is malformed, while the exact one
 * returns no value for such text.
 */
#include "platform/code_page_1251.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

TEST(CodePage1251, RussianTextRoundTrips) {
    std::string text = "Пожалуйста, выгрузите учетный файл! Ёё №";
    std::string bytes = CodePage1251::fromUtf8(text);
    EXPECT_EQ(CodePage1251::toUtf8(bytes), text);
    EXPECT_EQ(static_cast<unsigned char>(CodePage1251::fromUtf8("А")[0]), 0xC0);
}

TEST(CodePage1251, UnmappableAndMalformedBecomeQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string expected;
    };
    const Case cases[] = {
        {"a€b",
         "a\x88"
         "b"},
        {"日本", "??"},
        {"x\xff"
         "y",
         "x?y"},
        {"\xd0", "?"},
        {"\xed\xa0\x80", "?"},  // an encoded surrogate is no character
        {"\xc0\xaf", "?"},      // overlong form of "/"
        {"¡Ѐ™℣", "??\x99?"},    // gaps of the table and the first code point past it
    };
    for (const auto& c : cases) EXPECT_EQ(CodePage1251::fromUtf8(c.utf8), c.expected) << c.utf8;
}

TEST(CodePage1251, EveryByteDecodesToValidUtf8AndBack) {
    std::string all;
    // Byte 0 is left out. Byte 0x98, which the code page leaves unassigned, is included and must
    // survive the round trip too.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::string utf8 = CodePage1251::toUtf8(all);
    EXPECT_TRUE(CodePage1251::isValidUtf8(utf8));
    EXPECT_EQ(CodePage1251::fromUtf8(utf8), all);
}

// The genuine question mark in the first name must be accepted, so a refusal cannot be based on
// finding "?" in the converted text.
TEST(CodePage1251, AnExactConversionRefusesWhatTheCodePageCannotHold) {
    EXPECT_EQ(CodePage1251::fromUtf8Exactly("Отчет №5?.dbf"),
              CodePage1251::fromUtf8("Отчет №5?.dbf"));
    for (const char* text : {"a日b", "x\xff", "\xd0", "\xed\xa0\x80", "¡"})
        EXPECT_EQ(CodePage1251::fromUtf8Exactly(text), std::nullopt) << text;
}

}  // namespace
}  // namespace ferrybox
