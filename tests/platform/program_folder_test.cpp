#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include "platform/instance_lock_file.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(ProgramFolder, IsTheExecutablesFolderUnlessTheHomeVariableNamesOne) {
    auto exe = ProgramFolder::executablePath();
    EXPECT_EQ(exe.filename(), "platform_tests");
    EXPECT_EQ(ProgramFolder::locate(exe, Environment::fixed({})), exe.parent_path());
    EXPECT_EQ(ProgramFolder::locate(exe, Environment::fixed({{"FERRYBOX_HOME", "/srv/ferry"}})),
              "/srv/ferry");
    EXPECT_EQ(ProgramFolder::locate(exe, Environment::fixed({{"FERRYBOX_HOME", ""}})),
              exe.parent_path());
}

TEST(InstanceLockFile, PrefersTheRuntimeFolderThenTheCache) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "run");
    EXPECT_EQ(InstanceLockFile::locate(
                  "Duzozarerad", Environment::fixed({{"XDG_RUNTIME_DIR", (dir / "run").string()},
                                                     {"HOME", dir.path().string()}})),
              dir / "run" / "Duzozarerad.lock");
    EXPECT_EQ(InstanceLockFile::locate(
                  "Duzozarerad", Environment::fixed({{"XDG_RUNTIME_DIR", (dir / "gone").string()},
                                                     {"HOME", dir.path().string()}})),
              dir / ".cache" / "ferrybox" / "Duzozarerad.lock");
    EXPECT_TRUE(std::filesystem::is_directory(dir / ".cache" / "ferrybox"));
}

}  // namespace
}  // namespace ferrybox
