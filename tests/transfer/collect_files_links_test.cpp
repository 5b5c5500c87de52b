// Symbolic links and FIFOs in the export folder: POSIX fixtures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"
#include "transfer/collect_files.h"

namespace ferrybox {
namespace {

// Apart from A1.txt, the names here all start with a wanted letter, so it is the kind of entry
// that decides: the regular file is taken, links are listed separately, and the folder and the
// pipe appear in neither list.
TEST(CollectFiles, SetsLinksApartAndLeavesFoldersAndPipes) {
    test::TempDir dir;
    test::writeFile(dir / "F1.txt", "");
    test::writeFile(dir / "A1.txt", "");
    std::filesystem::create_directory(dir / "Feb");
    ASSERT_EQ(::mkfifo((dir / "Fpipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "F1.txt", dir / "Flink");
    // The target does not exist, so this entry can be reported only if the link itself is looked
    // at.
    std::filesystem::create_symlink(dir / "nowhere", dir / "Fdangling");
    std::filesystem::create_directory_symlink(dir / "Feb", dir / "Ffolderlink");

    auto found = CollectFiles(dir.path());

    EXPECT_EQ(found.files.names, std::vector<std::string>{"F1.txt"});
    EXPECT_EQ(found.files.pathAt(0), dir / "F1.txt");
    // Links come sorted by name: Flink was made first and stands last.
    EXPECT_EQ(found.links, (std::vector<std::string>{"Fdangling", "Ffolderlink", "Flink"}));
    auto missing = CollectFiles(dir / "missing");
    EXPECT_TRUE(missing.files.empty() && missing.links.empty());
}

}  // namespace
}  // namespace ferrybox
