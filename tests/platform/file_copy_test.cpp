/*
 * Checks how files are copied, moved and opened on the way through the queue folders. Replacing
 * copies and renames may overwrite a target, while exclusive copies and moveNoReplace must refuse
 * and leave it as it was. Failures are checked for their traces as well: no partial file in the
 * target folder, and an error that names the file.
 */
#include "platform/file_copy.h"

#include <gtest/gtest.h>

#include "platform/file_checks.h"
#include "platform/file_move.h"
#include "platform/source_file.h"
#include "support/folder_names.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

using test::namesIn;

TEST(FileCopy, ReplacesTheTargetAndKeepsTheModificationTime) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "queue");
    test::writeFile(dir / "F1.txt", "new content");
    // An explicit time far from the present, so that a copy stamped with the moment of copying
    // could not match it.
    std::filesystem::last_write_time(dir / "F1.txt",
                                     std::filesystem::file_time_type(std::chrono::hours(400000)));
    // The old target is longer than the source, so overwriting it without truncation would leave a
    // tail that the content check catches.
    test::writeFile(dir / "queue" / "F1.txt", "older and longer content");

    ASSERT_TRUE(FileCopy::copyReplacing(dir / "F1.txt", dir / "queue" / "F1.txt"));

    EXPECT_EQ(test::readFile(dir / "queue" / "F1.txt"), "new content");
    EXPECT_EQ(std::filesystem::last_write_time(dir / "queue" / "F1.txt"),
              std::filesystem::last_write_time(dir / "F1.txt"));
    // The target is the only name in the folder, so no temporary copy remains beside it.
    EXPECT_EQ(namesIn(dir / "queue"), std::vector<std::string>{"F1.txt"});
}

TEST(FileCopy, AFailedCopyNamesTheFilesAndLeavesNothingBehind) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "queue");
    auto result = FileCopy::copyReplacing(dir / "missing.txt", dir / "queue" / "missing.txt");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("missing.txt"), std::string::npos);
    EXPECT_TRUE(namesIn(dir / "queue").empty());

    test::writeFile(dir / "a", "a");
    // Here the source is readable and the target's folder is what is missing; that has to fail as
    // well.
    EXPECT_FALSE(FileCopy::copyReplacing(dir / "a", dir / "no-such-folder" / "a"));
}

TEST(FileCopy, ExclusiveCopyNeverReplaces) {
    test::TempDir dir;
    test::writeFile(dir / "source", "new");
    test::writeFile(dir / "target", "first");
    EXPECT_FALSE(FileCopy::copyExclusive(dir / "source", dir / "target"));
    EXPECT_EQ(test::readFile(dir / "target"), "first");
    ASSERT_TRUE(FileCopy::copyExclusive(dir / "source", dir / "other"));
    EXPECT_EQ(test::readFile(dir / "other"), "new");
}

// Only the name that begins with kTemporaryPrefix goes. The other dot file stays, so being hidden
// is not enough to be taken for a leftover.
TEST(FileCopy, RemovesOnlyLeftoverCopies) {
    test::TempDir dir;
    test::writeFile(dir / (std::string(FileCopy::kTemporaryPrefix) + "abc123"), "half");
    test::writeFile(dir / "F1.txt", "queued");
    test::writeFile(dir / ".hidden", "someone else's");
    FileCopy::removeLeftovers(dir.path());
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".hidden", "F1.txt"}));
    EXPECT_TRUE(FileCopy::flushFileSystemOf(dir.path()));
}

TEST(FileMove, MovesButNeverReplaces) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "Sents");
    test::writeFile(dir / "F5.txt", "second");
    test::writeFile(dir / "Sents" / "F5.txt", "first");
    test::writeFile(dir / "F6.txt", "only");

    auto refused = FileMove::moveNoReplace(dir / "F5.txt", dir / "Sents" / "F5.txt");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("F5.txt"), std::string::npos);
    EXPECT_EQ(test::readFile(dir / "Sents" / "F5.txt"), "first");
    // A refused move must cost neither file: the target keeps its first content and the source
    // stays where it was.
    EXPECT_EQ(test::readFile(dir / "F5.txt"), "second");

    ASSERT_TRUE(FileMove::moveNoReplace(dir / "F6.txt", dir / "Sents" / "F6.txt"));
    EXPECT_EQ(test::readFile(dir / "Sents" / "F6.txt"), "only");
    EXPECT_FALSE(std::filesystem::exists(dir / "F6.txt"));

    EXPECT_FALSE(FileMove::moveNoReplace(dir / "missing", dir / "Sents" / "missing"));
}

// Unlike moveNoReplace, this rename overwrites an older file of the same name. A file with a
// second hard link is refused, since renaming one name would leave its content reachable through
// the other.
TEST(FileMove, RenamesOnlyAFileWithOneName) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "queue");
    test::writeFile(dir / "queue" / "F1.txt", "older");
    test::writeFile(dir / "F1.txt", "newer");
    ASSERT_TRUE(FileMove::renameReplacing(dir / "F1.txt", dir / "queue" / "F1.txt"));
    EXPECT_EQ(test::readFile(dir / "queue" / "F1.txt"), "newer");
    EXPECT_FALSE(std::filesystem::exists(dir / "F1.txt"));

    test::writeFile(dir / "F2.txt", "linked");
    std::filesystem::create_hard_link(dir / "F2.txt", dir / "second-name");
    for (const char* name : {"F2.txt", "missing"}) {
        EXPECT_FALSE(FileMove::renameReplacing(dir / name, dir / "queue" / name)) << name;
        EXPECT_FALSE(std::filesystem::exists(dir / "queue" / name)) << name;
    }
}

// Each case goes through all three ways of opening a file, which must agree. An empty refusal
// means that the file opens; a folder and a missing name are refused with different kinds of
// error.
TEST(SourceFile, OpensOnlyARegularFile) {
    test::TempDir dir;
    test::writeFile(dir / "F1.txt", "plain");
    std::filesystem::create_directory(dir / "F4");
    const test::OpeningCase cases[] = {
        {"F1.txt", std::nullopt},
        {"F4", PlatformError::Kind::NotRegularFile},
        {"missing", PlatformError::Kind::Other},
    };
    for (const auto& c : cases) test::expectOpening(dir.path(), c);
}

}  // namespace
}  // namespace ferrybox
