/*
 * Checks in memory, with no file involved, how IniDocument parses INI text, finds values, changes
 * them and gives the text back. Text goes in through parse(), value() answers for a section and
 * key, and set() changes what text() returns; several tests parse that text again to see what a
 * later reader would get. Damaged or foreign lines are expected to stay in the text even where
 * value() finds nothing in them.
 */
#include "settings/ini_document.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

TEST(IniDocument, ReadsValuesTheWayTheProfileFunctionsDo) {
    // Mixes CRLF, a lone LF and a lone CR as line ends, since each of them has to end a line.
    auto document = IniDocument::parse(
        "; written by hand\r\n"
        "[general]\r\n"
        "Dir = C:\\export \r\n"
        "Empty=\r\n"
        "no equals sign here\r\n"
        "Quoted=\"  spaced  \"\r\n"
        "Twice=first\r\n"
        "twice=second\r\n"
        "[Smtp]\n"
        "SERVER=mail.local\r"
        "[GENERAL]\r\n"
        "Late=ignored\r\n"
        "[FTP]\r\n"
        "Server=127.0.0.1:2121");  // no final line break

    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // The first match wins, for keys and for sections: Twice gives "first", and Late is not found
    // because it stands in a second [GENERAL]. An empty value is "", which is not the same as
    // nullopt for a missing key.
    const Case cases[] = {
        {"GENERAL", "Dir", "C:\\export"},
        {"General", "DIR", "C:\\export"},
        {"general", "Empty", ""},
        {"GENERAL", "Missing", std::nullopt},
        {"GENERAL", "Quoted", "  spaced  "},
        {"GENERAL", "Twice", "first"},
        {"SMTP", "server", "mail.local"},
        {"GENERAL", "Late", std::nullopt},
        {"FTP", "Server", "127.0.0.1:2121"},
        {"NoSuch", "Dir", std::nullopt},
        {"GENERAL", "no equals sign here", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(document.value(c.section, c.key), c.value) << c.section << "/" << c.key;
    }
}

TEST(IniDocument, WritingAKeyKeepsEveryOtherLine) {
    auto document = IniDocument::parse(
        "; comment\r\n[General]\r\nDIR=old\r\nUnknown=kept\r\n\r\n[Other]\r\nx=1\r\n");
    // An existing key keeps its spelling and place. A new key goes after the section's last key,
    // before the blank line, and a missing section is added at the end.
    document.set("GENERAL", "Dir", "new");
    document.set("GENERAL", "Now", "15.12.2026");
    document.set("SMTP", "TO", "head@office");
    EXPECT_EQ(document.text(),
              "; comment\r\n[General]\r\nDIR=new\r\nUnknown=kept\r\nNow=15.12.2026\r\n\r\n"
              "[Other]\r\nx=1\r\n[SMTP]\r\nTO=head@office\r\n");
}

TEST(IniDocument, ALineBreakInAValueCannotAddAKey) {
    IniDocument document;
    // CR and LF each become a space, hence two after "user". The NUL ends the literal, so "y" is
    // not part of the value.
    document.set("FTP", "Login", "user\r\nPASSWORD=123\nx\0y");
    // The explicit length keeps the NUL in the value, which then comes back as a space.
    document.set("FTP", "RemoutDir", std::string("a\0b", 3));
    auto reread = IniDocument::parse(document.text());
    EXPECT_EQ(reread.value("FTP", "Login"), "user  PASSWORD=123 x");
    EXPECT_EQ(reread.value("FTP", "PASSWORD"), std::nullopt);
    EXPECT_EQ(reread.value("FTP", "RemoutDir"), "a b");
}

TEST(IniDocument, MalformedTextNeverLosesTheRest) {
    std::string longValue(100 * 1024, 'x');
    std::string binary("\x01\x02\xff\xfe=\x80", 6);
    auto document = IniDocument::parse("[GENERAL]\r\n" + binary + "\r\nLong=" + longValue +
                                       "\r\n[\r\n]\r\nDir=d");
    // Values are cut where the profile functions cut them.
    EXPECT_EQ(document.value("GENERAL", "Long")->size(), IniDocument::kMaxValueLength);
    EXPECT_EQ(document.value("GENERAL", "Dir"), "d");  // a broken section line opens none
    document.set("GENERAL", "TipUpload", "1");
    auto reread = IniDocument::parse(document.text());
    EXPECT_EQ(reread.value("GENERAL", "TipUpload"), "1");
    EXPECT_EQ(reread.value("GENERAL", "Long")->size(), IniDocument::kMaxValueLength);
    // The cut applies to what value() returns, not to the text: all 102400 characters are still
    // there after set() on another key.
    EXPECT_NE(document.text().find(longValue), std::string::npos);
    EXPECT_NE(document.text().find(binary), std::string::npos);
}

TEST(IniDocument, CutsLongValuesByCharactersNotBytes) {
    std::string cyrillic;
    for (int i = 0; i < 3000; ++i) cyrillic += "ж";
    auto document = IniDocument::parse("[G]\r\nM=" + cyrillic + "\r\n");
    // This letter takes two bytes in UTF-8, so the expected cut is at twice kMaxValueLength bytes.
    // A cut by bytes would return half as many letters.
    EXPECT_EQ(*document.value("G", "M"), cyrillic.substr(0, 2 * IniDocument::kMaxValueLength));
}

}  // namespace
}  // namespace ferrybox
