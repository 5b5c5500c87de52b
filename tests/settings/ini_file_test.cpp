/*
 * Runs IniFile against real files in a temporary directory, covering the encoding on disk, typed
 * reads, leftovers of a killed writer, concurrent writers and an unreadable path. Changes go in
 * through writeOne(), and the results are checked in the raw bytes or through readString() and
 * readInteger(). A missing file reads as defaults, while one that exists but cannot be read makes
 * loading and writing fail.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <thread>

#include "settings/write_one_value.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(IniFile, KeepsWindows1251WithCrLfOnDisk) {
    test::TempDir dir;
    IniFile file(dir / "data.ini");
    ASSERT_TRUE(test::writeOne(file, "GENERAL", "Message", "Пожалуйста, € ✓"));
    // "Пожалуйста" in Windows-1251; the euro sign exists there, the check mark does not.
    EXPECT_EQ(test::readFile(dir / "data.ini"),
              "[GENERAL]\r\nMessage=\xcf\xee\xe6\xe0\xeb\xf3\xe9\xf1\xf2\xe0, \x88 ?\r\n");
    // The loss is permanent: the check mark was stored as "?" and reads back as one, while the
    // euro sign survives both conversions.
    EXPECT_EQ(file.readString("general", "MESSAGE", "x"), "Пожалуйста, € ?");
}

TEST(IniFile, ReadsTypedValuesWithTheirDefaults) {
    test::TempDir dir;
    // B=0 is a real value and beats the default 5, whereas "yes" and the empty E fall back to it.
    // The blanks around 12 do not count.
    test::writeFile(dir / "data.ini", "[S]\r\nA=2\r\nB=0\r\nC=yes\r\nD=-7\r\nE=\r\nF= 12 \r\n");
    IniFile file(dir / "data.ini");
    EXPECT_EQ(file.readInteger("S", "A", 0), 2);
    EXPECT_EQ(file.readInteger("S", "B", 5), 0);
    EXPECT_EQ(file.readInteger("S", "C", 5), 5);
    EXPECT_EQ(file.readInteger("S", "D", 0), -7);
    EXPECT_EQ(file.readInteger("S", "E", 5), 5);
    EXPECT_EQ(file.readInteger("S", "F", 5), 12);
    EXPECT_EQ(file.readString("S", "Missing", "default"), "default");
    EXPECT_EQ(IniFile(dir / "none.ini").readString("S", "A", "default"), "default");
}

TEST(IniFile, AWriteClearsWhatAKilledWriterLeftBehind) {
    test::TempDir dir;
    // Ab12Cd has the six-character form of a temporary file's ending and must go, as such a
    // leftover can hold a password; other-name does not have it and must stay.
    test::writeFile(dir / ".data.ini.Ab12Cd", "[SMTP]\r\nPASSWORD=123\r\n");
    test::writeFile(dir / ".data.ini.other-name", "kept");
    ASSERT_TRUE(test::writeOne(IniFile(dir / "data.ini"), "GENERAL", "Dir", "/x"));
    EXPECT_FALSE(std::filesystem::exists(dir / ".data.ini.Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(dir / ".data.ini.other-name"));
}

TEST(IniFile, WritersOfTwoThreadsKeepEachOthersKeys) {
    test::TempDir dir;
    IniFile file(dir / "data.ini");
    // Both threads change one file, so a write based on a stale copy would drop the other thread's
    // key. Such a loss shows below as -1, a value that is never written.
    auto writeKeys = [&](const char* section) {
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(test::writeOne(file, section, "K" + std::to_string(i), std::to_string(i)));
        }
    };
    std::thread first(writeKeys, "GENERAL");
    std::thread second(writeKeys, "FTP");
    first.join();
    second.join();
    for (const char* section : {"GENERAL", "FTP"}) {
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(file.readInteger(section, "K" + std::to_string(i), -1), i) << section << i;
        }
    }
}

TEST(IniFile, AFileThatCannotBeReadIsAnErrorAndStaysUntouched) {
    test::TempDir dir;
    // A directory in the file's place makes reading fail whatever rights the test runs with.
    std::filesystem::create_directory(dir / "data.ini");
    IniFile file(dir / "data.ini");
    EXPECT_FALSE(file.load());
    EXPECT_EQ(file.readString("GENERAL", "Dir", "fallback"), "fallback");
    // Going on as if the file were empty would replace contents that were never read, so the write
    // has to fail too.
    auto written = test::writeOne(file, "GENERAL", "Dir", "x");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("data.ini"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data.ini"));
}

}  // namespace
}  // namespace ferrybox
