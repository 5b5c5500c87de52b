// The per-user folders of the freedesktop base directories, made with POSIX permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/instance_lock_file.h"
#include "platform/program_folder.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

// None of the executables under the temporary folder is ever created, so the answers come from
// their paths and the permissions of their folders.
TEST(ProgramFolder, AnInstalledCopyKeepsItsFilesInThePerUserFolder) {
    test::TempDir dir;
    auto readOnly = dir / "bin";
    std::filesystem::create_directory(readOnly);
    std::filesystem::permissions(readOnly, std::filesystem::perms(0555));
    auto portable = dir / "portable" / "ferrybox";
    std::filesystem::create_directory(dir / "portable");
    auto data = dir / "data";
    auto home = dir / "home";

    EXPECT_FALSE(ProgramFolder::isInstalledCopy(portable));
    EXPECT_TRUE(ProgramFolder::isInstalledCopy(readOnly / "ferrybox"));
    EXPECT_TRUE(ProgramFolder::isInstalledCopy("/usr/bin/ferrybox"));

    struct Case {
        std::map<std::string, std::string, std::less<>> variables;
        std::filesystem::path exe;
        std::filesystem::path folder;
    };
    // The first two cases share their variables and differ in the executable's folder alone:
    // beside the writable one the program stays in dir/portable, from the read-only one it moves
    // to data/ferrybox. The last case shows FERRYBOX_HOME going ahead of the per-user folder, and
    // taken as it is, with no ferrybox added.
    const Case cases[] = {
        {{{"XDG_DATA_HOME", data.string()}, {"HOME", home.string()}}, portable, dir / "portable"},
        {{{"XDG_DATA_HOME", data.string()}, {"HOME", home.string()}},
         readOnly / "ferrybox",
         data / "ferrybox"},
        // A relative XDG_DATA_HOME is no base folder.
        {{{"XDG_DATA_HOME", "data"}, {"HOME", home.string()}},
         readOnly / "ferrybox",
         home / ".local" / "share" / "ferrybox"},
        {{{"FERRYBOX_HOME", (dir / "own").string()}, {"HOME", home.string()}},
         readOnly / "ferrybox",
         dir / "own"},
    };
    for (const auto& c : cases) {
        auto environment = Environment::fixed(c.variables);
        // choose is asked before locate has run for the case, so its answer cannot depend on the
        // per-user folder being there already.
        EXPECT_EQ(ProgramFolder::choose(c.exe, environment), c.folder);
        EXPECT_EQ(ProgramFolder::locate(c.exe, environment), c.folder);
    }
    // Made owner-only at the first start whatever the umask; FERRYBOX_HOME is never made.
    for (const auto& made : {data / "ferrybox", home / ".local" / "share" / "ferrybox"}) {
        struct stat status {};
        // The test makes neither data nor home, so a successful stat also shows that the missing
        // parents were created.
        ASSERT_EQ(::stat(made.c_str(), &status), 0) << made;
        // The mask drops the file type bits, which stat returns in the same field. With a umask of
        // 022, a plain mkdir would leave 0755 here.
        EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "own"));
    // Without the write bit an ordinary user cannot delete entries from a folder, so it is given
    // back before the temporary folder goes.
    std::filesystem::permissions(readOnly, std::filesystem::perms(0755));
}

TEST(InstanceLockFile, PrefersTheRuntimeFolderThenTheCache) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "run");
    // An existing runtime folder takes the lock file directly, with no ferrybox folder in between.
    EXPECT_EQ(InstanceLockFile::locate(
                  "Duzozarerad", Environment::fixed({{"XDG_RUNTIME_DIR", (dir / "run").string()},
                                                     {"HOME", dir.path().string()}})),
              dir / "run" / "Duzozarerad.lock");
    // Nothing creates dir/gone, so a runtime folder that is named but missing leads to the cache
    // below HOME.
    EXPECT_EQ(InstanceLockFile::locate(
                  "Duzozarerad", Environment::fixed({{"XDG_RUNTIME_DIR", (dir / "gone").string()},
                                                     {"HOME", dir.path().string()}})),
              dir / ".cache" / "ferrybox" / "Duzozarerad.lock");
    EXPECT_TRUE(std::filesystem::is_directory(dir / ".cache" / "ferrybox"));
}

}  // namespace
}  // namespace ferrybox
