// Permission bits, which only POSIX systems give a file of its own.
#include <gtest/gtest.h>

#include "settings/ini_file.h"
#include "settings/write_one_value.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

using perms = std::filesystem::perms;

perms modeOf(const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & perms::all;
}

TEST(IniFile, EveryWriteLeavesTheFileToItsOwnerOnly) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeOne(IniFile(dir / "data.ini"), "SMTP", "PASSWORD", "123"));
    EXPECT_EQ(modeOf(dir / "data.ini"), perms::owner_read | perms::owner_write);

    // Made readable to others by hand, it is closed again at the next write.
    std::filesystem::permissions(dir / "data.ini", perms::group_read | perms::others_read,
                                 std::filesystem::perm_options::add);
    ASSERT_TRUE(test::writeOne(IniFile(dir / "data.ini"), "SMTP", "PASSWORD", "456"));
    EXPECT_EQ(modeOf(dir / "data.ini"), perms::owner_read | perms::owner_write);
}

}  // namespace
}  // namespace ferrybox
