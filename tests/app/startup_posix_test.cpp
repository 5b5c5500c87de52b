// A lock file released with its holder, and the umask: POSIX facilities. On Windows the
// instance is a named mutex held for the whole process (tests/windows).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/working_dirs_setup.h"
#include "platform/is_first_instance.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(WorkingDirs, AreOwnerOnlyWhateverTheUmask) {
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0777}}) {
        SCOPED_TRACE(mask);
        test::TempDir dir;
        mode_t previous = ::umask(mask);
        auto made = CreateWorkingDirs(WorkingDirsIn(dir.path()));
        ::umask(previous);

        ASSERT_TRUE(made);
        for (const char* name : {"Logs", "Sents", "ForEmail", "ForFTP", "Temp"}) {
            struct stat info {};
            ASSERT_EQ(::stat((dir / name).c_str(), &info), 0) << name;
            EXPECT_EQ(info.st_mode & 07777, 0700u) << name;
        }
    }
}

TEST(IsFirstInstance, HoldsTheLockForTheProcess) {
    test::TempDir dir;
    std::optional<FileLock> first;
    std::optional<FileLock> second;
    EXPECT_TRUE(IsFirstInstance(dir / "Duzozarerad.lock", first));
    EXPECT_TRUE(first.has_value());
    EXPECT_FALSE(IsFirstInstance(dir / "Duzozarerad.lock", second));
    EXPECT_FALSE(second.has_value());
    first.reset();
    EXPECT_TRUE(IsFirstInstance(dir / "Duzozarerad.lock", second));
    // A lock file that cannot be opened counts as being first.
    std::optional<FileLock> unopened;
    EXPECT_TRUE(IsFirstInstance(dir / "missing" / "Duzozarerad.lock", unopened));
}

}  // namespace
}  // namespace ferrybox
