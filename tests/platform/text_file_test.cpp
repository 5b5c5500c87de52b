#include "platform/text_file.h"

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(TextFile, WritesWindows1251WithCrLfAndReadsAnyLineEnd) {
    test::TempDir dir;
    auto path = dir / "log.txt";
    ASSERT_TRUE(TextFile::writeLines(path, {"--", "Отправка", "two\nlines"}));
    EXPECT_EQ(test::readFile(path), "--\r\n\xce\xf2\xef\xf0\xe0\xe2\xea\xe0\r\ntwo\r\nlines\r\n");

    test::writeFile(path, "a\r\nb\nc\rd");
    EXPECT_EQ(*TextFile::readLines(path), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(TextFile::readLines(dir / "missing.txt")->empty());
}

// Appending must leave on the disk exactly what reading the whole log, adding the lines and
// writing it back gave, whatever state a killed run left the file in.
TEST(TextFile, AppendingGivesTheBytesOfARewriteAndEndsAHalfLineFirst) {
    const std::vector<std::string> added = {"--", "10:15:00 Отправка файлов.", "two\nlines", ""};
    const std::string before[] = {
        "",                     // a new day
        "--\r\n\xce\xf2\r\n",   // an earlier pass
        "--\r\nhalf a li",      // a run killed in the middle of its line
        "--\r\nhalf a line\r",  // killed between CR and LF
    };
    for (const auto& old : before) {
        SCOPED_TRACE(old);
        test::TempDir dir;
        auto appended = dir / "appended.txt";
        auto rewritten = dir / "rewritten.txt";
        if (!old.empty()) test::writeFile(appended, old);
        test::writeFile(rewritten, old);
        auto lines = *TextFile::readLines(rewritten);
        lines.insert(lines.end(), added.begin(), added.end());
        ASSERT_TRUE(TextFile::writeLines(rewritten, lines));

        ASSERT_TRUE(TextFile::appendLines(appended, added));

        EXPECT_EQ(test::readFile(appended), test::readFile(rewritten));
    }
}

TEST(TextFile, AppendingTwiceKeepsBothRunsInOrder) {
    test::TempDir dir;
    auto path = dir / "log.txt";
    ASSERT_TRUE(TextFile::appendLines(path, {"first"}));
    ASSERT_TRUE(TextFile::appendLines(path, {"second", "Отправка"}));
    EXPECT_EQ(test::readFile(path), "first\r\nsecond\r\n\xce\xf2\xef\xf0\xe0\xe2\xea\xe0\r\n");
    EXPECT_FALSE(TextFile::appendLines(dir / "missing" / "log.txt", {"x"}));
}

TEST(AtomicFile, ReportsAFolderItCannotWriteIn) {
    test::TempDir dir;
    auto result = AtomicFile::write(dir / "missing" / "x.txt", "x");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace ferrybox
