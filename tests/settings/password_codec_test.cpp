#include "settings/password_codec.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

const PasswordCodec codec("Fb7Rk2");

std::string group(char password, char key) {
    std::string text = std::to_string(password ^ key);
    return std::string(3 - text.size(), '0') + text;
}

TEST(PasswordCodec, PairsEachCharacterWithTheNextKeyCharacter) {
    // The first character goes with the key's second, the sixth with its first, the seventh
    // with its second again.
    std::string expected = group('a', 'b') + group('b', '7') + group('c', 'R') + group('d', 'k') +
                           group('e', '2') + group('f', 'F') + group('g', 'b');
    EXPECT_EQ(codec.encode("abcdefg"), expected);
    EXPECT_EQ(codec.encode(""), "");
    EXPECT_EQ(codec.encode("b"), "000");  // a character equal to its key character
}

TEST(PasswordCodec, DecodesShortAndLongStoredForms) {
    std::string stored = codec.encode("ab");  // six digits
    struct Case {
        std::string stored;
        std::string password;
    };
    const Case cases[] = {
        {"", ""},
        {stored, "ab"},
        {stored + "9", "ab"},  // a lone seventh digit is ignored
        // An eighth digit makes the last two one group: "12" xor the key's third character.
        {stored + "12", std::string("ab") + static_cast<char>(12 ^ 'R')},
    };
    for (const auto& c : cases) EXPECT_EQ(codec.decode(c.stored), c.password) << c.stored;
}

TEST(PasswordCodec, AGroupThatIsNoNumberIsAnError) {
    for (const char* stored : {"0a1", "098x12", " 12"}) {
        auto decoded = codec.decode(stored);
        ASSERT_FALSE(decoded) << stored;
        EXPECT_NE(decoded.error().message.find("is not a valid integer value"), std::string::npos);
    }
}

TEST(PasswordCodec, EveryPrintableAsciiPasswordComesBack) {
    std::string password;
    for (char c = ' '; c <= '~'; ++c) password += c;
    for (std::size_t length = 0; length <= password.size(); length += 7) {
        auto part = password.substr(password.size() - length);
        auto stored = codec.encode(part);
        EXPECT_EQ(stored.size(), part.size() * 3);
        EXPECT_EQ(codec.decode(stored), part);
    }
}

}  // namespace
}  // namespace ferrybox
