#include "platform/file_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/file_move.h"
#include "platform/file_open.h"
#include "platform/open_file.h"
#include "platform/source_file.h"
#include "support/folder_names.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

using test::namesIn;

TEST(FileCopy, ReplacesTheTargetAndKeepsModeAndModificationTime) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "queue");
    test::writeFile(dir / "F1.txt", "new content");
    ::chmod((dir / "F1.txt").c_str(), 0640);
    std::filesystem::last_write_time(dir / "F1.txt",
                                     std::filesystem::file_time_type(std::chrono::hours(400000)));
    test::writeFile(dir / "queue" / "F1.txt", "older and longer content");

    ASSERT_TRUE(FileCopy::copyReplacing(dir / "F1.txt", dir / "queue" / "F1.txt"));

    EXPECT_EQ(test::readFile(dir / "queue" / "F1.txt"), "new content");
    EXPECT_EQ(std::filesystem::last_write_time(dir / "queue" / "F1.txt"),
              std::filesystem::last_write_time(dir / "F1.txt"));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "queue" / "F1.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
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

TEST(FileCopy, RemovesOnlyLeftoverCopies) {
    test::TempDir dir;
    test::writeFile(dir / (std::string(FileCopy::kTemporaryPrefix) + "abc123"), "half");
    test::writeFile(dir / "F1.txt", "queued");
    test::writeFile(dir / ".hidden", "someone else's");
    FileCopy::removeLeftovers(dir.path());
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{".hidden", "F1.txt"}));
    EXPECT_TRUE(FileCopy::flushFileSystemOf(dir.path()));
    EXPECT_FALSE(FileCopy::flushFileSystemOf(dir / "missing"));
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
    EXPECT_EQ(test::readFile(dir / "F5.txt"), "second");

    ASSERT_TRUE(FileMove::moveNoReplace(dir / "F6.txt", dir / "Sents" / "F6.txt"));
    EXPECT_EQ(test::readFile(dir / "Sents" / "F6.txt"), "only");
    EXPECT_FALSE(std::filesystem::exists(dir / "F6.txt"));

    EXPECT_FALSE(FileMove::moveNoReplace(dir / "missing", dir / "Sents" / "missing"));
}

TEST(FileMove, RenamesOnlyAPlainFileWithOneName) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "queue");
    test::writeFile(dir / "queue" / "F1.txt", "older");
    test::writeFile(dir / "F1.txt", "newer");
    ASSERT_TRUE(FileMove::renameReplacing(dir / "F1.txt", dir / "queue" / "F1.txt"));
    EXPECT_EQ(test::readFile(dir / "queue" / "F1.txt"), "newer");
    EXPECT_FALSE(std::filesystem::exists(dir / "F1.txt"));

    test::writeFile(dir / "F2.txt", "linked");
    std::filesystem::create_hard_link(dir / "F2.txt", dir / "second-name");
    std::filesystem::create_symlink(dir / "second-name", dir / "F3.txt");
    for (const char* name : {"F2.txt", "F3.txt", "missing"}) {
        EXPECT_FALSE(FileMove::renameReplacing(dir / name, dir / "queue" / name)) << name;
        EXPECT_FALSE(std::filesystem::exists(dir / "queue" / name)) << name;
    }
}

// Nothing is opened through a link, and nothing waits on a pipe for a writer.
TEST(SourceFile, OpensOnlyARegularFileAndNeverWaits) {
    test::TempDir dir;
    test::writeFile(dir / "secret", "outside");
    test::writeFile(dir / "F1.txt", "plain");
    std::filesystem::create_symlink(dir / "secret", dir / "F2.txt");
    ASSERT_EQ(::mkfifo((dir / "F3.txt").c_str(), 0666), 0);
    std::filesystem::create_directory(dir / "F4");
    struct Case {
        const char* name;
        std::optional<PlatformError::Kind> refusal;
    };
    const Case cases[] = {
        {"F1.txt", std::nullopt},
        {"F2.txt", PlatformError::Kind::SymbolicLink},
        {"F3.txt", PlatformError::Kind::NotRegularFile},
        {"F4", PlatformError::Kind::NotRegularFile},
        {"missing", PlatformError::Kind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = SourceFile::open(dir / c.name);
        EXPECT_EQ(opened.has_value(), !c.refusal);
        if (c.refusal && !opened) {
            EXPECT_EQ(opened.error().kind, *c.refusal);
        }
        // The queues' readers refuse the same.
        std::FILE* file = FileOpen::forReading(dir / c.name);
        EXPECT_EQ(file != nullptr, !c.refusal);
        if (file) std::fclose(file);
        EXPECT_EQ(OpenFile::forReading(dir / c.name).has_value(), !c.refusal);
    }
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
