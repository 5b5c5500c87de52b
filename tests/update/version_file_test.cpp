/*
 * Feeds raw bytes to VersionFile::parse and compares the version and companion lines with UTF-8
 * text, then checks which names isPlainFileName accepts. Line one is the version, line two is
 * skipped and the rest are companions. Both tests are tables held in memory, with no file read.
 */
#include "update/version_file.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

using namespace std::string_literals;

TEST(VersionFile, ReadsVersionAndCompanionLines) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string version;
        std::vector<std::string> companions;
    };
    // The s suffix keeps NUL bytes that would otherwise end the string, and the split literals
    // stop an escape from swallowing the digit after it. In UTF-16 LE the bytes 44 04 form 0x0444,
    // the letter ф. In the odd case the final 0A is half a unit, so it becomes the replacement
    // character EF BF BD and not a line end.
    const Case cases[] = {
        {"empty", "", "", {}},
        {"one line without end", "1.0.0.9", "1.0.0.9", {}},
        {"trimmed blanks and controls", " \t1.0.0.9 \x01\r\n", "1.0.0.9", {}},
        {"line two is a remark", "1.0.0.9\r\nhelper.dat\r\n", "1.0.0.9", {}},
        {"companions verbatim", "1\r\n\r\n a.dat \r\nb.dat\r\n", "1", {" a.dat ", "b.dat"}},
        {"LF and CR ends", "1\nremark\ra.dat\nb.dat", "1", {"a.dat", "b.dat"}},
        {"blank line kept", "1\r\n\r\na\r\n\r\nb\r\n", "1", {"a", "", "b"}},
        {"Windows-1251", "1\r\n\r\n\xF4\xE0\xE9\xEB.dat\r\n", "1", {"файл.dat"}},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "1.0\r\n\r\nфайл.dat\r\n",
         "1.0",
         {"файл.dat"}},
        {"UTF-16 LE mark",
         "\xFF\xFE"
         "1\0.\0"
         "2\0\r\0\n\0\r\0\n\0"
         "D\x04.\0"s,
         "1.2",
         {"ф."}},
        {"UTF-16 BE mark",
         "\xFE\xFF\0"
         "1\0\n\0\n\0a"s,
         "1",
         {"a"}},
        {"odd UTF-16",
         "\xFF\xFE"
         "1\0\n"s,
         "1\xEF\xBF\xBD",
         {}},
    };
    for (const auto& [name, bytes, version, companions] : cases) {
        auto file = VersionFile::parse(bytes);
        EXPECT_EQ(file.publishedVersion(), version) << name;
        EXPECT_EQ(file.companionLines(), companions) << name;
    }
}

TEST(VersionFile, PlainFileNamesStayInTheirFolder) {
    struct Case {
        std::string name;
        bool plain;
    };
    // A name made only of dots is refused, while "..a" and ".hidden" pass. Backslash and drive
    // colon are refused along with the slash. Without its s suffix "a\0b" would shrink to "a", a
    // plain name.
    const Case cases[] = {
        {"helper.dll", true},   {"a b.txt", true},      {".hidden", true},
        {"..a", true},          {"файл.dat", true},     {"", false},
        {".", false},           {"..", false},          {"....", false},
        {"../up.dat", false},   {"sub/in.dat", false},  {"sub\\in.dat", false},
        {"C:drive.dat", false}, {"/etc/passwd", false}, {"a\nb", false},
        {"a\0b"s, false},       {"tab\t", false},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(VersionFile::isPlainFileName(name), plain) << name;
}

}  // namespace
}  // namespace ferrybox
