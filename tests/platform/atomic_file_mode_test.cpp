// Permission bits, which only POSIX systems give a file of its own.
#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

using perms = std::filesystem::perms;

// The mask perms::all is 07777, so set-user-ID, set-group-ID and sticky bits are compared along
// with the ordinary nine.
perms modeOf(const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & perms::all;
}

// The first write must give 0600. Group read is then added, and the second write names no mode, so
// the resulting 0640 can only be carried over from the file being replaced.
TEST(AtomicFile, NewFilesCanBeOwnerOnlyAndExistingOnesKeepTheirMode) {
    test::TempDir dir;
    auto path = dir / "data.ini";
    ASSERT_TRUE(AtomicFile::write(path, "x", AtomicFile::NewFileMode::OwnerOnly));
    EXPECT_EQ(modeOf(path), perms::owner_read | perms::owner_write);
    std::filesystem::permissions(path, perms::group_read, std::filesystem::perm_options::add);
    ASSERT_TRUE(AtomicFile::write(path, "yy"));
    EXPECT_EQ(modeOf(path), perms::owner_read | perms::owner_write | perms::group_read);
    EXPECT_EQ(test::readFile(path), "yy");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The model has mode 0750, which a newly created file would not get by default, so equality shows
// that the mode was copied. When the model is missing, the write fails with an error naming it and
// creates no target.
TEST(AtomicFile, AContentWrittenLikeAnotherFileTakesThatFilesMode) {
    test::TempDir dir;
    test::writeFile(dir / "program", "old");
    std::filesystem::permissions(dir / "program",
                                 perms::owner_all | perms::group_read | perms::group_exec);
    ASSERT_TRUE(AtomicFile::writeLike(dir / ".program.update", "new", dir / "program"));
    EXPECT_EQ(modeOf(dir / ".program.update"), modeOf(dir / "program"));
    EXPECT_EQ(test::readFile(dir / ".program.update"), "new");

    auto withoutModel = AtomicFile::writeLike(dir / "other", "new", dir / "missing");
    ASSERT_FALSE(withoutModel);
    EXPECT_NE(withoutModel.error().message.find("missing"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "other"));
}

}  // namespace
}  // namespace ferrybox
