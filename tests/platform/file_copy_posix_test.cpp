// Permission bits, symbolic links, FIFOs and a second mounted file system: POSIX facilities the
// Windows build has no fixtures for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/file_checks.h"
#include "platform/file_copy.h"
#include "platform/file_move.h"
#include "platform/source_file.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(FileCopy, ACopyKeepsTheSourcesMode) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "queue");
    test::writeFile(dir / "F1.txt", "new content");
    std::filesystem::permissions(dir / "F1.txt", std::filesystem::perms(0640));
    test::writeFile(dir / "queue" / "F1.txt", "older and longer content");

    ASSERT_TRUE(FileCopy::copyReplacing(dir / "F1.txt", dir / "queue" / "F1.txt"));

    EXPECT_EQ(std::filesystem::status(dir / "queue" / "F1.txt").permissions(),
              std::filesystem::perms(0640));
}

// The file system is reached through the folder; Windows flushes each copy as it is made and has
// nothing left to flush.
TEST(FileCopy, AFolderThatIsGoneCannotBeFlushed) {
    test::TempDir dir;
    EXPECT_FALSE(FileCopy::flushFileSystemOf(dir / "missing"));
}

TEST(FileMove, NeverRenamesASymbolicLink) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "queue");
    test::writeFile(dir / "F2.txt", "linked");
    std::filesystem::create_symlink(dir / "F2.txt", dir / "F3.txt");
    EXPECT_FALSE(FileMove::renameReplacing(dir / "F3.txt", dir / "queue" / "F3.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "queue" / "F3.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "F3.txt"));
}

// Nothing is opened through a link, and nothing waits on a pipe for a writer.
TEST(SourceFile, OpensNoLinkAndNeverWaitsOnAPipe) {
    test::TempDir dir;
    test::writeFile(dir / "secret", "outside");
    std::filesystem::create_symlink(dir / "secret", dir / "F2.txt");
    ASSERT_EQ(::mkfifo((dir / "F3.txt").c_str(), 0666), 0);
    const test::OpeningCase cases[] = {
        {"F2.txt", PlatformError::Kind::SymbolicLink},
        {"F3.txt", PlatformError::Kind::NotRegularFile},
    };
    for (const auto& c : cases) test::expectOpening(dir.path(), c);
}

// The name is swapped after the open: the copy is of the open file, and the rename puts back
// what it finds in its place.
TEST(SourceFile, ACopyOrRenameTakesTheOpenFileWhateverItsNameNamesNow) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "queue");
    test::writeFile(dir / "secret", "outside");
    test::writeFile(dir / "F1.txt", "chosen");
    auto opened = SourceFile::open(dir / "F1.txt");
    ASSERT_TRUE(opened);
    std::filesystem::rename(dir / "F1.txt", dir / "moved-away");
    std::filesystem::create_symlink(dir / "secret", dir / "F1.txt");

    ASSERT_TRUE(FileCopy::copyReplacing(*opened, dir / "queue" / "F1.txt"));
    ASSERT_TRUE(FileCopy::copyReplacing(*opened, dir / "queue" / "F1-again.txt"));
    EXPECT_EQ(test::readFile(dir / "queue" / "F1.txt"), "chosen");
    EXPECT_EQ(test::readFile(dir / "queue" / "F1-again.txt"), "chosen");

    std::filesystem::remove(dir / "queue" / "F1.txt");
    EXPECT_FALSE(FileMove::renameReplacing(*opened, dir / "queue" / "F1.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "F1.txt"));
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(dir / "queue" / "F1.txt")));
}

// Some machines keep the program folder and the archive on different file systems.
TEST(FileMove, MovesAcrossFileSystems) {
    test::TempDir dir;
    std::filesystem::path other = "/dev/shm";
    struct stat here {
    }, there{};
    if (::stat(dir.path().c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        GTEST_SKIP() << "no second file system at " << other;
    }
    auto target = other / ("ferrybox-move-" + dir.path().filename().string());
    test::writeFile(dir / "F1.txt", "across");
    ASSERT_TRUE(FileMove::moveNoReplace(dir / "F1.txt", target));
    EXPECT_EQ(test::readFile(target), "across");
    EXPECT_FALSE(std::filesystem::exists(dir / "F1.txt"));

    test::writeFile(dir / "F1.txt", "again");
    EXPECT_FALSE(FileMove::moveNoReplace(dir / "F1.txt", target));
    EXPECT_EQ(test::readFile(target), "across");
    EXPECT_TRUE(std::filesystem::exists(dir / "F1.txt"));
    std::filesystem::remove(target);
}

}  // namespace
}  // namespace ferrybox
