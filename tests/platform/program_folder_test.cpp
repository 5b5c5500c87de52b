// Where the program keeps its files, as every system decides it.
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include "platform/path_text.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(ProgramFolder, IsTheExecutablesFolderUnlessTheHomeVariableNamesOne) {
    test::TempDir dir;
    auto exe = ProgramFolder::executablePath();
    EXPECT_TRUE(exe.stem().string().ends_with("platform_tests")) << exe;
    EXPECT_EQ(ProgramFolder::locate(exe, Environment::fixed({})), exe.parent_path());
    EXPECT_EQ(ProgramFolder::locate(
                  exe, Environment::fixed({{"FERRYBOX_HOME", PathText::of(dir / "ferry")}})),
              dir / "ferry");
    // A relative name is taken from the current folder.
    EXPECT_EQ(ProgramFolder::locate(exe, Environment::fixed({{"FERRYBOX_HOME", "ferry"}})),
              std::filesystem::current_path() / "ferry");
    EXPECT_EQ(ProgramFolder::locate(exe, Environment::fixed({{"FERRYBOX_HOME", ""}})),
              exe.parent_path());
    // The folder the variable names is the user's to make.
    EXPECT_FALSE(std::filesystem::exists(dir / "ferry"));
}

}  // namespace
}  // namespace ferrybox
