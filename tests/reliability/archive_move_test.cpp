// Moving into an archive on another file system copies the file. A crash during that copy must
// not leave a partial file under the archived name: the next cycle would find the name taken and
// drop the queued original.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_move.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(ArchiveMove, ACrashDuringTheCopyLeavesNoPartialFileUnderTheArchivedName) {
    test::TempDir queue;
    const std::filesystem::path other = "/dev/shm";
    struct stat here {
    }, there{};
    if (::stat(queue.path().c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev) {
        GTEST_SKIP() << "no second file system at " << other;
    }
    std::string archive = (other / "ferrybox-archive-XXXXXX").string();
    ASSERT_NE(::mkdtemp(archive.data()), nullptr);
    std::unique_ptr<std::string, void (*)(std::string*)> removeArchive(
        &archive, [](std::string* f) {
            std::error_code ignored;
            std::filesystem::remove_all(*f, ignored);
        });
    const std::filesystem::path sents = archive;
    const std::string bytes(300'000, 'f');
    test::writeFile(queue / "F1.dbf", bytes);

    // A process that may write no file beyond 100 kB dies (SIGXFSZ) in the middle of the copy.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {
            100'000, 100'000
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        (void)FileMove::moveNoReplace(queue / "F1.dbf", sents / "F1.dbf");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_FALSE(std::filesystem::exists(sents / "F1.dbf"));
    EXPECT_EQ(test::readFile(queue / "F1.dbf"), bytes);

    ASSERT_TRUE(FileMove::moveNoReplace(queue / "F1.dbf", sents / "F1.dbf"));
    EXPECT_EQ(test::readFile(sents / "F1.dbf"), bytes);
    EXPECT_FALSE(std::filesystem::exists(queue / "F1.dbf"));

    test::writeFile(queue / "F1.dbf", "a later file of the same name");
    EXPECT_FALSE(FileMove::moveNoReplace(queue / "F1.dbf", sents / "F1.dbf"));
    EXPECT_EQ(test::readFile(sents / "F1.dbf"), bytes);
    EXPECT_TRUE(std::filesystem::exists(queue / "F1.dbf"));

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sents))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"F1.dbf"});
}

}  // namespace
}  // namespace ferrybox
