/*
 * Drives SendLog against real files. Lines go in through add(), which writes part of them out on
 * the way, and finish() writes what is left. One test follows a long pass into a file that already
 * has content, the other a log whose folder does not exist until late, and both compare the file
 * with the lines given.
 */
#include "transfer/send_log.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/text_file.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

// Enough file lines for several writes on the way.
std::vector<std::string> fileLines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%06d.dbf", i);
        lines.push_back("Файл на отправку /home/branch/ferrybox/ForEmail/" + std::string(name));
    }
    return lines;
}

TEST(SendLog, WritesALongPassOutAsItGoesWithEveryLineOnceInOrder) {
    test::TempDir dir;
    auto file = dir / "log.txt";
    test::writeFile(file, "earlier pass\r\n");
    auto lines = fileLines(10000);
    SendLog log(file);

    for (const auto& line : lines) log.add(line);

    // Most of the pass is on the disk already and no longer held.
    EXPECT_LT(log.lines().size(), lines.size() / 2);
    // count() and last() speak for the whole pass, including lines already written and dropped
    // from lines().
    EXPECT_EQ(log.count(), lines.size());
    EXPECT_EQ(log.last(), lines.back());
    ASSERT_TRUE(log.finish());
    EXPECT_EQ(log.last(), lines.back());
    lines.insert(lines.begin(), "earlier pass");
    EXPECT_EQ(TextFile::readLines(file), lines);
}

TEST(SendLog, AFailedWriteKeepsItsLinesUntilOneSucceeds) {
    test::TempDir dir;
    auto folder = dir / "Logs";
    auto lines = fileLines(10000);
    // The folder is missing, so the writes attempted during add() fail, and nothing may be
    // dropped.
    SendLog log(folder / "log.txt");

    for (const auto& line : lines) log.add(line);
    EXPECT_EQ(log.lines(), lines);
    EXPECT_FALSE(log.finish());

    std::filesystem::create_directory(folder);
    ASSERT_TRUE(log.finish());
    EXPECT_EQ(TextFile::readLines(folder / "log.txt"), lines);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace ferrybox
